#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"
#include "story/StoryServices.h"

#include <cstdint>
#include <set>
#include <string>

namespace amorelle {

// The crystals a preview spends on paid options: a balance of its own, set on the command line, so a
// writer sees each price and pays it as a player would without an account or a game server. An
// option bought once is free for the rest of the run, as the game's unlocked content makes it.
class PreviewWallet : public Component, public StoryWallet {
public:
    explicit PreviewWallet(int32_t crystals) : crystals_(crystals) {}

    int32_t balance() const override { return crystals_; }
    bool needsPayment(const std::string& questionKey) const override;
    void pay(const std::string& questionKey, int32_t price) override;
    // There is no bonus screen to earn more in a preview: the alert says how to start with more.
    void tooFew(int32_t price) override;
    Signal<>* balanceChanged() override { return &changed_; }

private:
    int32_t crystals_;
    std::set<std::string> bought_;
    Signal<> changed_;
};

} // namespace amorelle
