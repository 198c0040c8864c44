// The account manager's smaller server features: the remote configuration, codes, problem reports
// and the contest announcement.
#include "server/SocialManager.h"

#include "platform/Localization.h"
#include "platform/DeviceServices.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

#include <utility>

namespace amorelle {
namespace {

constexpr const char* lastViewedPopapKey = "lViewPop";

} // namespace

// Answers from the stored configuration once a fetch has ended; otherwise it sends a request and
// answers when that returns. An empty optional means there is no configuration to use.
void SocialManager::getConfig(std::function<void(const std::optional<ProtoConfig>&)> response) {
    if (configuration_.confGetted()) {
        if (response) response(configuration_.confaDic());
        return;
    }
    startRoutine(requests().getConf([this, response = std::move(response)](ServerAnswer answer) {
        // A failed fetch is not repeated in this run: the menu goes on without it.
        std::optional<ProtoConfig> config;
        if (answer) {
            // The false argument turns parse exceptions off: malformed text gives a discarded
            // value, for which is_object() is false, so it takes the same path as valid JSON of
            // another kind.
            const nlohmann::json parsed = nlohmann::json::parse(*answer, nullptr, false);
            if (parsed.is_object())
                config = parsed.get<ProtoConfig>();
            else
                Log::warning("configuration: the answer is not a configuration record");
        }
        // Called with an empty optional too, so that a failed fetch is recorded. The callback then
        // reads the stored value, because config has been moved from.
        configuration_.fetched(std::move(config));
        if (response) response(configuration_.confaDic());
    }));
}

void SocialManager::sendReferal(std::string referak, ServerResponse response) {
    startRoutine(requests().refer(uidForRequest(), std::move(referak), std::move(response)));
}

// Asks for the text through showBugReport, then sends it with the story position. The callback
// gets false when nothing was sent, that is without a form or with an empty text, and true once
// the request has ended, even in failure.
void SocialManager::postReport(std::string nov, std::string ep, std::string nod, std::string rep,
                               std::function<void(bool)> response) {
    if (!showBugReport) {
        Log::warning("report: no report form");
        if (response) response(false);
        return;
    }
    showBugReport(
        guarded(lifetime(), [this, nov = std::move(nov), ep = std::move(ep), nod = std::move(nod),
                             rep = std::move(rep), response = std::move(response)](std::string typed) {
            if (typed.empty()) {
                if (response) response(false);
                return;
            }
            showBusy(true);
            // Told true whatever the answer: a report is not kept for later.
            startRoutine(requests().postBugReport(
                uidForRequest(), nov, ep, nod, rep, std::move(typed), [this, response](ServerAnswer got) {
                    showBusy(false);
                    // The player hears whether the report arrived.
                    if (got)
                        okAlert("успешно", Localization::instance().getText("report_thanks"));
                    else
                        okAlert("Внимание", Localization::instance().getText("lost_connect"));
                    if (response) response(true);
                }));
        }));
}

// Sends a text without asking the player: fixed values fill the places where postReport passes the
// identifier and the story position, and the answer serves only to lower the overlay.
void SocialManager::postReportOnserver(std::string obj) {
    showBusy(true);
    startRoutine(requests().postBugReport("-100", "-1", "-1", "-1", "-1", std::move(obj),
                                          [this](ServerAnswer) { showBusy(false); }));
}

void SocialManager::loadLastViewedPopap() {
    // A missing entry reads as "0", and strtoll also yields 0 for text that does not begin with a
    // number.
    configuration_.announcementClosedAt(
        std::strtoll(SettingsStore::shared().getString(lastViewedPopapKey, "0").c_str(), nullptr, 10));
}

int64_t SocialManager::getTimeStampToKonkurs() const {
    return configuration_.secondsToContest(now());
}

int32_t SocialManager::codeForPlaskaKonkurs() const {
    return configuration_.contestStrip(now());
}

bool SocialManager::isNeedPopapForKonkurs() const {
    return configuration_.announcementDue(now());
}

void SocialManager::KonkursPopapViewed() {
    // The time is recorded first because the next line writes out what lastViewedPopap() returns;
    // to_string gives the decimal text that loadLastViewedPopap parses back.
    configuration_.announcementClosedAt(now());
    SettingsStore::shared().setString(lastViewedPopapKey, std::to_string(configuration_.lastViewedPopap()));
    SettingsStore::shared().save();
}

bool SocialManager::openKonkursLinkFromPlashka(bool isPlashka) const {
    // No address means false without asking the device; otherwise the result is what openAddress
    // reports.
    const std::optional<std::string> address = configuration_.contestAddress(isPlashka, now());
    return address && DeviceServices::current().openAddress(*address);
}

} // namespace amorelle
