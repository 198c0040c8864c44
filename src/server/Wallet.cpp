/*
 * Stores each balance before raising its signal, so a listener that reads the wallet back gets the
 * new figure, and passes content questions to a keeper that may not exist yet.
 */
#include "server/Wallet.h"

namespace amorelle {

void Wallet::setCoinsCount(int32_t value) {
    coins_ = value;
    coinsUpdated_.emit();
}

void Wallet::setKeysCount(int32_t value) {
    keys_ = value;
    keysUpdated_.emit();
}

void Wallet::emptied() {
    coins_ = 0;
    keys_ = 0;
}

void Wallet::contentArrived(const std::optional<std::string>& json) {
    // A keeper already there is refilled in place, so a pointer from currentContent stays valid
    // across this call.
    if (!content_) content_ = std::make_unique<UnlockedContentKeeper>();
    content_->InitWithJsonString(json);
}

void Wallet::unlocked(std::string idishnik, ContentType contentType) {
    if (content_) content_->unlockContent(std::move(idishnik), contentType);
}

bool Wallet::isNeedPayFor(const std::string& idishnik, ContentType contentType) const {
    return content_ && content_->isNeedPayFor(idishnik, contentType);
}

} // namespace amorelle
