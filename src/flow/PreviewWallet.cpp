/*
 * Keeps a preview's crystal balance and the question keys already paid for, and words the alert
 * for a price the balance does not cover.
 */
#include "flow/PreviewWallet.h"

#include "flow/AlertManager.h"
#include "platform/Localization.h"
#include "platform/Log.h"

namespace amorelle {
namespace {

// Replaces the first occurrence only; a text without the mark stays as it is.
void replace(std::string& text, const std::string& mark, const std::string& value) {
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
}

} // namespace

bool PreviewWallet::needsPayment(const std::string& questionKey) const {
    return !bought_.contains(questionKey);
}

void PreviewWallet::pay(const std::string& questionKey, int32_t price) {
    // Neither the balance nor bought_ is checked here; that is for the caller to settle
    // beforehand.
    crystals_ -= price;
    bought_.insert(questionKey);
    Log::info("preview: " + std::to_string(price) + " crystals paid for " + questionKey + ", " +
              std::to_string(crystals_) + " left");
    // Raised last, so a listener reading balance or needsPayment sees the payment done.
    changed_.emit();
}

void PreviewWallet::tooFew(int32_t price) {
    const Localization& texts = Localization::instance();
    std::string text = texts.getText("preview_no_crystals");
    replace(text, "_have_", std::to_string(crystals_));
    replace(text, "_price_", std::to_string(price));
    if (AlertManager::instance)
        AlertManager::instance->showAlert(texts.getText("no_crystals_title"), text, false, true, nullptr);
    else
        Log::warning(text);
}

} // namespace amorelle
