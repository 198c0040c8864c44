/*
 * Plays advertisement outcomes from a queue, one step for each advertisement requested. make
 * records the request, takes the front step and builds an advertisement with that outcome fixed in
 * it. The advertisement then fires the AdEvents handlers inside load() and show(), before they
 * return, so whatever the handlers rely on must be set up before either call.
 */
#include "server/ScriptedAdNetwork.h"

#include <utility>

namespace amorelle {
namespace {

// Calling an empty std::function would throw, and RewardManager leaves some handlers unset for an
// interstitial.
void fire(const std::function<void()>& handler) {
    if (handler) handler();
}

class ScriptedAdvertisement final : public Advertisement {
public:
    ScriptedAdvertisement(ScriptedAdNetwork::Outcome outcome, std::optional<double> amount, AdEvents events)
        : outcome_(outcome), amount_(amount), events_(std::move(events)) {}

    void load() override {
        fire(outcome_ == ScriptedAdNetwork::Outcome::LoadFailure ? events_.failedToLoad : events_.loaded);
    }

    void show() override {
        using Outcome = ScriptedAdNetwork::Outcome;
        if (outcome_ == Outcome::ShowFailure) {
            fire(events_.failedToShow);
            return;
        }
        fire(events_.opening);
        // ClosedEarly fires neither reward event, only opening and closed.
        if (outcome_ == Outcome::Reward && events_.earnedReward) events_.earnedReward(amount_);
        fire(events_.closed);
        if (outcome_ == Outcome::RewardAfterClose && events_.earnedReward) events_.earnedReward(amount_);
    }

private:
    ScriptedAdNetwork::Outcome outcome_;
    std::optional<double> amount_;
    AdEvents events_;
};

} // namespace

std::unique_ptr<Advertisement> ScriptedAdNetwork::make(Created made, AdEvents events) {
    // Recorded before the step is chosen, so created also lists requests that end in a null
    // advertisement.
    created.push_back(std::move(made));
    Step step{Outcome::LoadFailure, std::nullopt};
    if (!script_.empty()) {
        step = script_.front();
        script_.pop_front();
    }
    if (step.outcome == Outcome::NoAdvertisement) return nullptr;
    return std::make_unique<ScriptedAdvertisement>(step.outcome, step.amount, std::move(events));
}

std::unique_ptr<Advertisement> ScriptedAdNetwork::createRewarded(const std::string& adUnit,
                                                                 const std::string& userId, AdEvents events) {
    return make({adUnit, userId, true}, std::move(events));
}

std::unique_ptr<Advertisement> ScriptedAdNetwork::createInterstitial(const std::string& adUnit,
                                                                     AdEvents events) {
    return make({adUnit, std::string(), false}, std::move(events));
}

} // namespace amorelle
