#pragma once

#include "platform/Component.h"
#include "story/DialogueCaseVariant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace amorelle {

class GameObject;
class Image;
class Text;

// The choice list: one button per option, the first paid option on the last button with its price,
// options whose condition fails dimmed. It checks the balance before it accepts the paid option.
class DialogVariantsUI : public Component {
public:
    // Index of the option offered for crystals, or -1.
    int needpay = -1;
    std::function<void(int)> responseCallback;
    // Set in the scene: the panel shown while a paid option is offered (optional), the buttons in
    // order with the paid one last, their images, and their labels followed by the price label.
    GameObject* coinInfo = nullptr;
    std::vector<GameObject*> buttons;
    std::vector<Image*> images;
    std::vector<Text*> texts;
    int currentPrice = 0;
    // Gap between the stacked buttons that are on, in canvas pixels.
    float buttonSpacing = 24;

    void prepareWith(const std::vector<DialogueCaseVariant>& options, bool needPayCanitel,
                     std::function<void(int)> callback);
    void prepareWith(const std::vector<DialogueCaseVariant>& options, bool needPayCanitel, bool needPoly,
                     std::function<void(int)> callback);
    // Option button i reports i, the paid button -1.
    void variantSelected(int variant);

    // Dimmed options are drawn at this alpha; they can still be picked.
    static constexpr float dimmedAlpha = 0.7f;

private:
    static std::string optionText(const std::string& key, bool needPoly);
    static bool conditionHolds(const DialogueCaseVariant& option);
    void stackButtons();
    void close();
};

} // namespace amorelle
