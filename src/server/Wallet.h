#pragma once

#include "platform/Signal.h"
#include "server/ContentType.h"
#include "server/UnlockedContentKeeper.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace amorelle {

// The player's figures as this device knows them: the crystal and key balances, each change raising
// its event, and the unlocked content of the novel last prepared. The server is the authority; its
// next user record or content answer replaces them.
class Wallet {
public:
    Wallet(Signal<>& coinsUpdated, Signal<>& keysUpdated)
        : coinsUpdated_(coinsUpdated), keysUpdated_(keysUpdated) {}

    int32_t coinsCount() const { return coins_; }
    int32_t keysCount() const { return keys_; }
    void setCoinsCount(int32_t value);
    void setKeysCount(int32_t value);
    // Both balances back to 0 without an event: nobody has been shown one yet.
    void emptied();

    // The unlocked content of the prepared novel; none until the first is prepared, and then nothing
    // is charged.
    const UnlockedContentKeeper* currentContent() const { return content_.get(); }
    // The server's answer for the novel replaces the record; no answer leaves it empty.
    void contentArrived(const std::optional<std::string>& json);
    // An empty record, for content that comes with the game rather than from the server.
    void contentWithoutServer() { content_ = std::make_unique<UnlockedContentKeeper>(); }
    // The item counts as paid from now on; without a record there is nothing to note it in.
    void unlocked(std::string idishnik, ContentType contentType);
    bool isNeedPayFor(const std::string& idishnik, ContentType contentType) const;

private:
    Signal<>& coinsUpdated_;
    Signal<>& keysUpdated_;
    int32_t coins_ = 0;
    int32_t keys_ = 0;
    std::unique_ptr<UnlockedContentKeeper> content_;
};

} // namespace amorelle
