#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"

#include <string>

namespace amorelle {

class Text;

// A line the player types into (redemption codes, identifiers). Pressing it gives it the keyboard; the
// typed UTF-8 text, Cyrillic included, arrives through SDL text input. The text shows in its text
// component, or the placeholder when empty.
class InputField : public Component {
public:
    Signal<const std::string&> onValueChanged;
    Signal<const std::string&> onEndEdit;
    // In characters (code points); 0 takes any length.
    int characterLimit = 0;
    bool interactable = true;

    void setTextComponent(Text* text) {
        textComponent_ = text;
        showText();
    }
    void setPlaceholder(Text* placeholder) {
        placeholder_ = placeholder;
        showText();
    }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    bool focused() const { return focused_; }

    // What input calls.
    void focus();
    void insert(const std::string& utf8);
    void deleteBackward();
    void endEdit();

protected:
    void onDisable() override;

private:
    void showText();
    void releaseKeyboard();

    std::string text_;
    Text* textComponent_ = nullptr;
    Text* placeholder_ = nullptr;
    bool focused_ = false;
};

} // namespace amorelle
