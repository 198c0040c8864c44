/*
 * Sorts a typed code into a developer edit, a redemption code or a referral code, and carries the
 * last two to the server and back. submit makes the local checks and sets vassalMode,
 * sendRedemtion refuses codes already used and sends the rest, and codeAnswered grants the reward
 * or shows the refusal. vassalMode must be set before sending, because the answer does not say
 * which kind of code it belongs to.
 */
#include "server/CodeRedemption.h"

#include "persistence/EpisodeData.h"
#include "platform/Lifetime.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "server/FlowServices.h"
#include "server/SocialManager.h"
#include "server/wire/CodeText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace amorelle {
namespace {

constexpr size_t shortestCode = 5;

std::string codeText(const char* key) {
    return Localization::instance().getText(key);
}

// The whole text must be a number that fits 32 bits: "12" and "-5" are read, while "", "12a", "+5"
// and "3000000000" give nothing.
std::optional<int32_t> decimal32(const std::string& value) {
    int32_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

// Empty pieces are kept, so "a__b" gives "a", "" and "b", and the result has at least one part.
// For the last piece the length passed to substr is far too large, and substr cuts it at the end
// of the text.
std::vector<std::string> splitAtUnderscore(const std::string& value) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t found = value.find('_', start);
        parts.push_back(value.substr(start, found - start));
        if (found == std::string::npos) return parts;
        start = found + 1;
    }
}

} // namespace

CodeRedemption::CodeRedemption(SocialManager& social, AlertPresenter* alerts, BusyOverlay* busy,
                               std::string developerMarker)
    : social_(social), alerts_(alerts), busy_(busy), developerMarker_(std::move(developerMarker)) {}

void CodeRedemption::errorAlert(const char* key) {
    if (alerts_) alerts_->showAlert(codeText("error"), codeText(key), false, true, nullptr);
}

void CodeRedemption::submit(const std::string& typed) {
    // An empty marker has to be ruled out first, since find reports an empty string in every text
    // and each code would then be taken for an edit.
    if (!developerMarker_.empty() && typed.find(developerMarker_) != std::string::npos) {
        progressEdit(typed);
        return;
    }
    if (codeLength(typed) < shortestCode) {
        errorAlert("referal_lostSymbol");
        return;
    }
    if (typed.find('_') != std::string::npos) {
        // Set on both sending paths, so a value left by an earlier failed attempt does not carry
        // over.
        vassalMode = false;
        sendRedemtion(typed);
        return;
    }
    if (social_.identity().vassal()) {
        errorAlert("referal_dublicate");
        return;
    }
    if (typed == social_.identity().referId()) {
        errorAlert("referal_self");
        return;
    }
    vassalMode = true;
    sendRedemtion(typed);
}

void CodeRedemption::sendRedemtion(std::string code) {
    // Lowered before the lookup, so the list is searched for the same spelling that is sent.
    code = lowerCaseCode(code);
    if (usedCodes.getRedem && usedCodes.getRedem().find(code) != std::string::npos) {
        errorAlert("code_duble");
        return;
    }
    // Shown only once the local check has passed; both ways out of codeAnswered hide it again.
    if (busy_) busy_->showOrHideSimpleLoader(true);
    // The callback captures this, so it is tied to lifetime_.
    social_.sendReferal(code,
                        guarded(lifetime_.watch(), [this](ServerAnswer answer) { codeAnswered(answer); }));
}

void CodeRedemption::codeAnswered(const ServerAnswer& answer) {
    std::optional<ProtoRedemAnswer> read;
    if (answer) {
        // With exceptions turned off, malformed text yields a discarded value, which is not an
        // object and so leaves read empty.
        const nlohmann::json parsed = nlohmann::json::parse(*answer, nullptr, false);
        if (parsed.is_object()) read = parsed.get<ProtoRedemAnswer>();
    }
    // Both numbers must be readable before anything is granted. Past the check below, read is
    // known to hold a record.
    std::optional<int32_t> crystals = read ? decimal32(read->c) : std::nullopt;
    std::optional<int32_t> keys = read ? decimal32(read->k) : std::nullopt;
    if (!crystals || !keys) {
        // Nothing readable changes nothing, and the popup stays for another try.
        errorAlert("lost_connect");
        if (busy_) busy_->showOrHideSimpleLoader(false);
        return;
    }
    const int32_t c = *crystals;
    const int32_t k = *keys;
    // One positive amount is enough for a grant: c = 50 and k = 0 adds 50 crystals and leaves the
    // keys alone. When neither is positive, c carries the reason for the refusal.
    if (c > 0 || k > 0) {
        if (vassalMode) {
            vassalMode = false;
            social_.identity().referralRedeemed();
        }
        social_.setCoinsCount(social_.coinsCount() + c);
        if (k > 0) {
            social_.setKeysCount(social_.keysCount() + k);
            social_.keyWasChanged();
        }
        std::string message = codeText("code_activ");
        if (c > 0 && k > 0)
            message += std::to_string(c) + codeText("cryst_and") + std::to_string(k) + codeText("keys");
        else if (c > 0)
            message += std::to_string(c) + codeText("crystals");
        else
            message += std::to_string(k) + codeText("keys");
        if (alerts_) alerts_->showAlert(codeText("успешно"), message, false, true, nullptr);
    } else if (c == redemStatus::usedBefore) {
        errorAlert("code_duble");
        // Remembers the code as the server names it, so that the next try is refused without a
        // request.
        if (!read->red.empty() && usedCodes.addRedem) usedCodes.addRedem(read->red);
    } else if (c == redemStatus::expired) {
        errorAlert("code_expired");
    } else if (c != redemStatus::silent) {
        // An unrecognised status is shown as the server sent it, after the error text.
        if (alerts_)
            alerts_->showAlert(codeText("error"), codeText("code_err") + read->c, false, true, nullptr);
    }
    // Reached after refusals as well as grants; only an unreadable answer leaves the popup open.
    if (closePopup) closePopup();
    if (busy_) busy_->showOrHideSimpleLoader(false);
}

// Moves a novel's resume point, or its episode counter with "nod", for trying episodes out.
void CodeRedemption::progressEdit(const std::string& typed) {
    // With the marker "~^~", the text "~^~nod_12_3" sets the episode counter of novel "n12" to 3,
    // and "~^~_12_40" moves its resume point to node 40. Too few parts, a bad number or a novel
    // without saved progress ends the edit silently.
    const std::vector<std::string> parts = splitAtUnderscore(typed);
    if (parts.size() < 3) return;
    const std::optional<int32_t> number = decimal32(parts[2]);
    if (!number) return;
    const std::string novel = "n" + parts[1];
    std::optional<EpisodeData> progress = DiscSaveable::LoadFromDisc<EpisodeData>(novel);
    if (!progress) return;
    progress->setCurrentNovel(novel);
    progress->loadFastData();
    progress->PrintInfo();
    IntSaveData counter = EpisodeData::loadIntData(novel + "_LastEpisodeIndex");
    if (parts[0] == developerMarker_ + "nod") {
        counter.setData(*number);
        counter.saveToDisc();
    } else {
        progress->updateLastNodeIndex(*number);
        progress->updateLastNode_count(0);
    }
    Log::info("developer edit of " + novel + " done");
}

} // namespace amorelle
