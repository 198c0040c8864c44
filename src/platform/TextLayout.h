#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

class Font;

// Text broken into lines that fit a width, measured with the font's own metrics, so the number of lines
// and the block's height are known before anything is drawn.
class TextLayout {
public:
    struct Line {
        std::string text;
        float width = 0;
    };

    // Greedy word wrap: lines break at spaces and at '\n'; a word wider than the whole line is broken
    // between characters. A width of zero or less never wraps.
    static TextLayout wrap(const Font& font, std::string_view text, float maxWidth);

    const std::vector<Line>& lines() const { return lines_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    float lineHeight() const { return lineHeight_; }
    float height() const { return lineHeight_ * static_cast<float>(lines_.size()); }
    float widestLine() const;
    // A word had to be broken between characters: it is wider than the whole line.
    bool brokeAWord() const { return brokeAWord_; }

private:
    std::vector<Line> lines_;
    float lineHeight_ = 0;
    bool brokeAWord_ = false;
};

} // namespace amorelle
