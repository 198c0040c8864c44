/*
 * Fills the choice buttons from a list of options, stacks them in a column and hands the picked
 * index to the caller's callback. prepareWith looks for a paid option, asks for more buttons if
 * needed, sets labels and tints, then stacks the buttons that are on. A tap comes back through
 * variantSelected, which checks the balance first when the paid button was used. needpay and
 * currentPrice carry the offer between those two steps, and shownKeys_ lets a language change
 * rewrite the labels in place.
 */
#include "story/DialogVariantsUI.h"

#include "persistence/EpisodeData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Text.h"

#include <algorithm>
#include <utility>

namespace amorelle {

std::string DialogVariantsUI::optionText(const std::string& key, bool needPoly) const {
    if (needPoly) return Localization::instance().getText(key);
    return services.content ? services.content->text(key) : key;
}

void DialogVariantsUI::awake() {
    languageChanged_ = Localization::instance().languageChanged.connect([this](int) {
        // The price label is not in this list: it shows a plain number, which has no key to look
        // up again.
        for (auto& [label, key] : shownKeys_) label->setText(optionText(key, shownPoly_));
    });
}

void DialogVariantsUI::showOption(Text& label, const std::string& key) {
    label.setText(optionText(key, shownPoly_));
    shownKeys_.emplace_back(&label, key);
}

bool DialogVariantsUI::conditionHolds(const DialogueCaseVariant& option) const {
    if (!option.isCondition) return true;
    const EpisodeData* record = services.record();
    // Without a progress record the value counts as 0, so "less than 3" holds and "larger than 0"
    // fails.
    const int32_t value = record ? record->getValueForKey(option.condParName, 0) : 0;
    return option.condition.holds(value);
}

void DialogVariantsUI::prepareWith(const std::vector<DialogueCaseVariant>& options, bool needPayCanitel,
                                   std::function<void(int)> callback) {
    prepareWith(options, needPayCanitel, false, std::move(callback));
}

void DialogVariantsUI::prepareWith(const std::vector<DialogueCaseVariant>& options, bool needPayCanitel,
                                   bool needPoly, std::function<void(int)> callback) {
    // Whatever the last question left is dropped first, or a language change would write its texts
    // over the new labels. shownPoly_ has to be set before the first showOption, which reads it to
    // choose the text table.
    needpay = -1;
    shownKeys_.clear();
    shownPoly_ = needPoly;
    if (needPayCanitel) {
        for (size_t i = 0; i < options.size(); ++i) {
            if (!options[i].isPaid) continue;
            needpay = static_cast<int>(i);
            currentPrice = options[i].price;
            if (texts.size() >= 2) {
                // The last two labels belong to the paid button: with five texts, index 3 takes
                // the option's text and index 4 its price.
                showOption(*texts[texts.size() - 2], options[i].text);
                texts.back()->setText(std::to_string(currentPrice));
            }
            break;
        }
    }
    responseCallback = std::move(callback);
    growTo(options.size());
    for (size_t i = 0; i < optionButtonCount(); ++i) {
        // The paid option's ordinary button goes off but keeps its place, so button i still stands
        // for option i. With three options and option 1 paid, buttons 0 and 2 and the last one are
        // on.
        if (i >= options.size() || static_cast<int>(i) == needpay) {
            buttons[i]->setActive(false);
            continue;
        }
        buttons[i]->setActive(true);
        const Color tint = conditionHolds(options[i]) ? Color{1, 1, 1, 1} : Color{1, 1, 1, dimmedAlpha};
        if (i < texts.size()) {
            texts[i]->color = tint;
            showOption(*texts[i], options[i].text);
        }
        if (i < images.size()) images[i]->color = tint;
    }
    if (!buttons.empty()) buttons.back()->setActive(needpay >= 0);
    if (needpay >= 0) {
        if (coinInfo) coinInfo->setActive(true);
        engine().tweens().restartById("money_show");
    }
    stackButtons();
}

void DialogVariantsUI::growTo(size_t optionCount) {
    // The inserts below count from the end, so they need the lists in this shape: as many images
    // as buttons, and one text more for the price.
    if (!addOptionButton || buttons.empty() || images.size() != buttons.size() ||
        texts.size() != buttons.size() + 1)
        return;
    // With two option buttons and four options, this asks for indices 2 and 3. An incomplete
    // button stops the growth, and the options beyond it get no button.
    while (optionButtonCount() < optionCount) {
        const OptionButton made = addOptionButton(static_cast<int>(optionButtonCount()));
        if (!made.button || !made.image || !made.text) return;
        // Before the paid button, its label and its price, which stay last.
        buttons.insert(buttons.end() - 1, made.button);
        images.insert(images.end() - 1, made.image);
        texts.insert(texts.end() - 2, made.text);
    }
}

// The buttons that are on stand in one column from the list's top, in order, with no gaps where an
// option is missing or moved to the paid button.
void DialogVariantsUI::stackButtons() {
    float top = 0;
    for (GameObject* button : buttons) {
        RectTransform* rect = button->rectTransform();
        if (!button->activeSelf() || !rect) continue;
        rect->anchorMin = {0.5f, 1};
        rect->anchorMax = {0.5f, 1};
        rect->pivot = {0.5f, 1};
        rect->anchoredPosition = {0, -top};
        top += rect->sizeDelta.y + buttonSpacing;
    }
    if (RectTransform* rect = column ? column->rectTransform() : nullptr) {
        // Two buttons 100 high with a gap of 24 stand at 0 and -124, and top ends at 248; taking
        // off the last gap gives 224. With no button on, the result would be -24, hence the floor
        // of 0.
        rect->sizeDelta.y = std::max(0.0f, top - buttonSpacing);
        // Every new question starts with its first option in view.
        rect->anchoredPosition.y = 0;
    }
}

void DialogVariantsUI::close() {
    gameObject().setActive(false);
}

void DialogVariantsUI::variantSelected(int variant) {
    if (needpay >= 0) {
        if (variant == -1) {
            // The balance is only compared here, the price is not taken. Without a wallet it
            // counts as 0.
            const int32_t balance = services.wallet ? services.wallet->balance() : 0;
            if (balance >= currentPrice) {
                close();
                // Both members are emptied before the call, because the callback may prepare the
                // next question at once, and clearing them afterwards would wipe that question's
                // values.
                const int picked = std::exchange(needpay, -1);
                if (auto callback = std::exchange(responseCallback, nullptr)) callback(picked);
            } else if (services.wallet) {
                // The choice stays open: the player may earn crystals and come back to it.
                services.wallet->tooFew(currentPrice);
                return;
            }
            engine().tweens().restartById("money_hide");
            return;
        }
        engine().tweens().restartById("money_hide");
    }
    close();
    if (auto callback = std::exchange(responseCallback, nullptr)) callback(variant);
}

} // namespace amorelle
