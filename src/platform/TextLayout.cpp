/*
 * Turns UTF-8 text into measured lines by greedy wrapping. The text is split at line feeds, and
 * the breaker takes each paragraph word by word, growing a line until the next word no longer
 * fits. It writes into the layout's own line list and broken-word flag through references, so it
 * must not outlive the layout being built.
 */
#include "platform/TextLayout.h"

#include "platform/Font.h"

#include <algorithm>

namespace amorelle {
namespace {

// The length of the UTF-8 sequence that starts with this byte (stray continuation bytes count as one).
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

class LineBreaker {
public:
    LineBreaker(const Font& font, float maxWidth, std::vector<TextLayout::Line>& lines, bool& brokeAWord)
        : font_(font), maxWidth_(maxWidth), lines_(lines), brokeAWord_(brokeAWord) {}

    void paragraph(std::string_view text) {
        std::string line;
        size_t at = 0;
        while (at <= text.size()) {
            const size_t space = std::min(text.find(' ', at), text.size());
            const std::string_view word = text.substr(at, space - at);
            at = space + 1;
            // Skipping empty words makes a run of spaces count as one and drops the spaces at
            // either end of a paragraph.
            if (word.empty()) continue;
            std::string candidate = line.empty() ? std::string(word) : line + ' ' + std::string(word);
            if (maxWidth_ <= 0 || fits(candidate)) {
                line = std::move(candidate);
                continue;
            }
            // With a width of 100, words of 40 and a space of 10, two words make 90 and stay
            // together; a third would make 140, so the pair goes out and the third starts a new
            // line.
            if (!line.empty()) push(std::move(line));
            line = breakLongWord(word);
        }
        // Pushed even when empty, so a blank line keeps its height.
        push(std::move(line));
    }

private:
    bool fits(const std::string& text) const { return static_cast<float>(font_.width(text)) <= maxWidth_; }

    void push(std::string text) {
        const float width = static_cast<float>(font_.width(text));
        lines_.push_back({std::move(text), width});
    }

    // Puts out every full line of a word too long for one, and gives back what is left of it.
    std::string breakLongWord(std::string_view word) {
        std::string line;
        for (size_t at = 0; at < word.size();) {
            const size_t length =
                std::min(sequenceLength(static_cast<unsigned char>(word[at])), word.size() - at);
            std::string candidate = line + std::string(word.substr(at, length));
            // A line's first character is taken even if it alone is too wide, so no empty line is
            // put out here.
            if (!line.empty() && !fits(candidate)) {
                brokeAWord_ = true;
                push(std::move(line));
                line = std::string(word.substr(at, length));
            } else {
                line = std::move(candidate);
            }
            at += length;
        }
        return line;
    }

    const Font& font_;
    float maxWidth_;
    std::vector<TextLayout::Line>& lines_;
    bool& brokeAWord_;
};

} // namespace

TextLayout TextLayout::wrap(const Font& font, std::string_view text, float maxWidth) {
    TextLayout layout;
    layout.lineHeight_ = static_cast<float>(font.lineSkip());
    // Empty text has no lines and so no height, while a lone line feed gives two empty lines.
    if (text.empty()) return layout;
    LineBreaker breaker(font, maxWidth, layout.lines_, layout.brokeAWord_);
    size_t at = 0;
    while (true) {
        const size_t end = text.find('\n', at);
        breaker.paragraph(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return layout;
}

float TextLayout::widestLine() const {
    float widest = 0;
    for (const Line& line : lines_) widest = std::max(widest, line.width);
    return widest;
}

} // namespace amorelle
