/*
 * Types a label's text out at a given rate. begin copies the text and its wrapped lines, advance
 * turns elapsed seconds into a letter count, and apply rebuilds the partial text from those lines,
 * until complete puts the whole text back. The label has to outlive the typing, because just a
 * pointer to it is kept.
 */
#include "story/TextReveal.h"

#include "platform/Text.h"

namespace amorelle {

namespace {

bool startsCharacter(unsigned char byte) {
    // A UTF-8 continuation byte has the form 10xxxxxx; any other byte begins a character, so a
    // two-byte Cyrillic letter counts once.
    return (byte & 0xC0) != 0x80;
}

int letterCount(const std::string& text) {
    int count = 0;
    for (unsigned char byte : text) count += startsCharacter(byte) ? 1 : 0;
    return count;
}

// The bytes of the first `letters` characters.
size_t prefixBytes(const std::string& text, int letters) {
    size_t at = 0;
    int seen = 0;
    while (at < text.size()) {
        // Stops at the start of the character after the last wanted one, so no character is cut:
        // for "Чай" and 1 letter the result is 2 bytes.
        if (startsCharacter(static_cast<unsigned char>(text[at])) && seen++ == letters) break;
        ++at;
    }
    return at;
}

} // namespace

void TextReveal::begin(Text& label, int lettersPerSecond) {
    label_ = &label;
    whole_ = label.text();
    lines_.clear();
    total_ = 0;
    for (const TextLayout::Line& line : label.layout().lines()) {
        lines_.push_back(line.text);
        total_ += letterCount(line.text);
    }
    lettersPerSecond_ = static_cast<float>(lettersPerSecond);
    shown_ = lettersPerSecond > 0 ? 0 : static_cast<float>(total_);
    // No letter count equals -1, so the first apply always writes, blanking the label at 0
    // letters.
    applied_ = -1;
    if (running()) apply();
}

void TextReveal::advance(float seconds) {
    if (!running()) return;
    shown_ += seconds * lettersPerSecond_;
    if (shown_ >= static_cast<float>(total_)) {
        complete();
        return;
    }
    apply();
}

void TextReveal::complete() {
    if (!label_) return;
    const bool wasPartial = shown_ < static_cast<float>(total_) || applied_ >= 0;
    shown_ = static_cast<float>(total_);
    // Restores the text as it was given, without the line breaks that apply put in at the wraps.
    if (wasPartial) label_->setText(whole_);
    applied_ = -1;
}

void TextReveal::apply() {
    const int letters = static_cast<int>(shown_);
    if (letters == applied_) return;
    applied_ = letters;
    std::string partial;
    int left = letters;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) partial += '\n';
        if (left <= 0) continue;
        const int inLine = letterCount(lines_[i]);
        partial.append(lines_[i], 0, prefixBytes(lines_[i], left));
        left -= inLine;
    }
    label_->setText(std::move(partial));
}

} // namespace amorelle
