/*
 * Runs advertisements whose reward is settled by the game server. The factory methods choose a
 * reward kind from the ad unit and build one object per advertisement: its load() asks the server
 * for an id and a duration, show() presents it for that duration, and ended() sends the id back
 * and passes on the credited amount. show() has to wait for the loaded event, because load() sets
 * what the later steps use. Without a reward kind the same path runs locally and sends no request.
 */
#include "server/HouseAdNetwork.h"

#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "server/RequestManager.h"
#include "server/RewardEnum.h"
#include "server/wire/WireRecords.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace amorelle {
namespace {

// The answer as its record, or nothing when there is none or it is not a JSON object.
template <typename Record> std::optional<Record> answerOf(const ServerAnswer& answer) {
    if (!answer) return std::nullopt;
    // With exceptions off, malformed text becomes a discarded value that fails the object test
    // below instead of throwing.
    nlohmann::json parsed = nlohmann::json::parse(*answer, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed.get<Record>();
}

class HouseAdvertisement final : public Advertisement {
public:
    // serverKind: the reward kind the server credits, or nothing for an advertisement it does not know.
    HouseAdvertisement(RequestManager& requests, HouseAdPresenter& presenter,
                       std::optional<RewardEnum> serverKind, std::string userId, bool rewarded,
                       AdEvents events)
        : requests_(requests), presenter_(presenter), serverKind_(serverKind), userId_(std::move(userId)),
          rewarded_(rewarded), events_(std::move(events)) {}

    void load() override {
        // On this local path loaded fires before load() returns, and adId_ stays empty.
        if (!serverKind_) {
            duration_ = HouseAdNetwork::localAdSeconds;
            fire(events_.loaded);
            return;
        }
        // The callback captures this, and the advertisement may be gone when the answer comes;
        // that is why it is guarded by lifetime_.
        requests_.startRoutine(requests_.startHouseAd(
            userId_, static_cast<int>(*serverKind_), guarded(lifetime_.watch(), [this](ServerAnswer got) {
                const auto started = answerOf<wire::HouseAdStarted>(got);
                // Without an id the end could not be reported later. A duration of 0 is accepted,
                // a negative one is not.
                if (!started || started->id.empty() || started->d < 0) {
                    Log::warning("house advertisement: the server started none");
                    fire(events_.failedToLoad);
                    return;
                }
                adId_ = started->id;
                duration_ = started->d;
                fire(events_.loaded);
            })));
    }

    void show() override {
        fire(events_.opening);
        presenter_.present(duration_,
                           guarded(lifetime_.watch(), [this](bool ranFullTime) { ended(ranFullTime); }));
    }

private:
    void ended(bool ranFullTime) {
        // A rewarded advertisement closed early leaves here as well: endHouseAd is not sent, so no
        // credit is asked for.
        if (!ranFullTime || !rewarded_) {
            fire(events_.closed);
            return;
        }
        if (!serverKind_) {
            // With no server to name an amount, the reward is a fixed 1. Interstitials do not get
            // this far, as rewarded_ is false for them.
            if (events_.earnedReward) events_.earnedReward(1.0);
            fire(events_.closed);
            return;
        }
        // closed is held back until the server answers, so that a listener hears of the reward
        // first.
        requests_.startRoutine(requests_.endHouseAd(
            userId_, adId_, guarded(lifetime_.watch(), [this](ServerAnswer got) {
                // The amount is what the server credited: crystals, or the key of a key advertisement.
                const auto credit = answerOf<wire::HouseAdCredit>(got);
                if (credit && events_.earnedReward) {
                    // An amount of 0 or less reports no reward, yet closed still fires below.
                    const int64_t amount = *serverKind_ == RewardEnum::KeysForAd ? credit->k : credit->c;
                    if (amount > 0) events_.earnedReward(static_cast<double>(amount));
                } else if (!credit) {
                    Log::warning("house advertisement: the server credited nothing");
                }
                fire(events_.closed);
            })));
    }

    // Handlers may be left unset, and calling an empty std::function throws.
    static void fire(const std::function<void()>& handler) {
        if (handler) handler();
    }

    RequestManager& requests_;
    HouseAdPresenter& presenter_;
    // Empty for interstitials and for units that match none of the known three; it decides whether
    // the server is asked at all.
    std::optional<RewardEnum> serverKind_;
    std::string userId_;
    bool rewarded_;
    AdEvents events_;
    std::string adId_;
    int64_t duration_ = 0;
    // Declared last and therefore destroyed first, before the members that a guarded callback
    // would use.
    Lifetime lifetime_;
};

} // namespace

HouseAdNetwork::HouseAdNetwork(RequestManager& requests, HouseAdPresenter& presenter, AdUnits units)
    : requests_(requests), presenter_(presenter), units_(std::move(units)) {}

std::unique_ptr<Advertisement> HouseAdNetwork::createRewarded(const std::string& adUnit,
                                                              const std::string& userId, AdEvents events) {
    std::optional<RewardEnum> serverKind;
    // The tests are not chained with else, so if two units hold the same string the last match
    // wins.
    if (adUnit == units_.crystals) serverKind = RewardEnum::TwoCrystalls;
    if (adUnit == units_.freeKey) serverKind = RewardEnum::KeysForAd;
    if (adUnit == units_.episodeEnded) serverKind = RewardEnum::EpisodeEnded;
    return std::make_unique<HouseAdvertisement>(requests_, presenter_, serverKind, userId, true,
                                                std::move(events));
}

std::unique_ptr<Advertisement> HouseAdNetwork::createInterstitial(const std::string&, AdEvents events) {
    // The user id can be empty because, without a server kind, no request is sent.
    return std::make_unique<HouseAdvertisement>(requests_, presenter_, std::nullopt, std::string(), false,
                                                std::move(events));
}

} // namespace amorelle
