#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"
#include "story/DialogueCaseVariant.h"
#include "story/StoryServices.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace amorelle {

class GameObject;
class Image;
class Text;

// The choice list: one button per option, the first paid option on the last button with its price,
// options whose condition fails dimmed. It checks the balance before it accepts the paid option. When
// the content holds more options than the scene built buttons for, it asks the scene for more, so
// every option has a button of its own and the paid button only ever carries the paid option.
class DialogVariantsUI : public Component {
public:
    // Index of the option offered for crystals, or -1.
    int needpay = -1;
    std::function<void(int)> responseCallback;
    // Set in the scene: the episode's texts and the crystals a paid option is bought with.
    StoryServices services;
    // Set in the scene: the panel shown while a paid option is offered (optional), the buttons in
    // order with the paid one last, their images, and their labels followed by the price label.
    GameObject* coinInfo = nullptr;
    std::vector<GameObject*> buttons;
    std::vector<Image*> images;
    std::vector<Text*> texts;
    int currentPrice = 0;
    // Gap between the stacked buttons that are on, in canvas pixels.
    float buttonSpacing = 24;
    // Set in the scene: the column the buttons stand in, sized to them so a long list scrolls.
    GameObject* column = nullptr;

    // One more option button, built by the scene; it reports its index to variantSelected.
    struct OptionButton {
        GameObject* button = nullptr;
        Image* image = nullptr;
        Text* text = nullptr;
    };
    std::function<OptionButton(int index)> addOptionButton;

    void prepareWith(const std::vector<DialogueCaseVariant>& options, bool needPayCanitel,
                     std::function<void(int)> callback);
    void prepareWith(const std::vector<DialogueCaseVariant>& options, bool needPayCanitel, bool needPoly,
                     std::function<void(int)> callback);
    // Option button i reports i, the paid button -1.
    void variantSelected(int variant);

    // Dimmed options are drawn at this alpha; they can still be picked.
    static constexpr float dimmedAlpha = 0.7f;

protected:
    void awake() override;

private:
    std::string optionText(const std::string& key, bool needPoly) const;
    void showOption(Text& label, const std::string& key);
    bool conditionHolds(const DialogueCaseVariant& option) const;
    // Option buttons, the paid one not counted.
    size_t optionButtonCount() const { return buttons.empty() ? 0 : buttons.size() - 1; }
    void growTo(size_t optionCount);
    void stackButtons();
    void close();

    // The labels of the list on screen with their keys, read again when the language changes.
    std::vector<std::pair<Text*, std::string>> shownKeys_;
    bool shownPoly_ = false;
    Signal<int>::ScopedConnection languageChanged_;
};

} // namespace amorelle
