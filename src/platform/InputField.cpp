/*
 * Holds one line of UTF-8 text that is edited only at its end, in whole characters. Input calls
 * focus, insert, deleteBackward and endEdit; changes go through setText, which updates the display
 * before telling listeners.
 */
#include "platform/InputField.h"

#include "platform/Input.h"
#include "platform/Text.h"

namespace amorelle {
namespace {

// Bytes of the form 10xxxxxx continue a character and are not counted, so the three bytes of "жa"
// count as 2.
size_t codePoints(const std::string& utf8) {
    size_t count = 0;
    for (unsigned char byte : utf8) count += (byte & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

} // namespace

void InputField::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    showText();
    onValueChanged.emit(text_);
}

void InputField::focus() {
    if (!interactable || !isActiveAndEnabled() || focused_) return;
    focused_ = true;
    if (Input::exists()) Input::current().setFocusedField(this);
}

void InputField::insert(const std::string& utf8) {
    if (!focused_) return;
    std::string accepted;
    size_t count = codePoints(text_);
    for (size_t at = 0; at < utf8.size();) {
        size_t end = at + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
        // Line breaks and control characters never belong in a one-line field.
        const bool control = static_cast<unsigned char>(utf8[at]) < 0x20 || utf8[at] == 0x7F;
        // With a limit of 5 and four characters present, inserting "ab" adds only "a".
        if (!control && (characterLimit <= 0 || count < static_cast<size_t>(characterLimit))) {
            accepted.append(utf8, at, end - at);
            ++count;
        }
        at = end;
    }
    if (!accepted.empty()) setText(text_ + accepted);
}

void InputField::deleteBackward() {
    if (!focused_ || text_.empty()) return;
    // Steps back to the character's first byte: "aж" goes from index 2 to 1, leaving "a".
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    setText(text_.substr(0, end));
}

void InputField::endEdit() {
    if (!focused_) return;
    releaseKeyboard();
    onEndEdit.emit(text_);
}

void InputField::releaseKeyboard() {
    // Cleared first, so setFocusedField sees an unfocused field and does not call endEdit again.
    focused_ = false;
    if (Input::exists() && Input::current().focusedField() == this) Input::current().setFocusedField(nullptr);
}

// A field that goes away (its panel closed, its scene unloaded) lets the keyboard go without ending an
// edit: its listeners may already be gone.
void InputField::onDisable() {
    releaseKeyboard();
}

void InputField::showText() {
    if (textComponent_) textComponent_->setText(text_);
    if (placeholder_) placeholder_->setEnabled(text_.empty());
}

} // namespace amorelle
