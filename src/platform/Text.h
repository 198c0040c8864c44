#pragma once

#include "platform/Font.h"
#include "platform/Graphic.h"
#include "platform/TextLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

class Texture;

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

// UTF-8 text in its rectangle, wrapped to the rectangle's width. The layout is made in canvas pixels,
// so the line count is the same at every window size and known before anything is drawn; lines are
// rasterised at the window's pixel size. Both are kept until the text, its size or its box change.
class Text : public Graphic {
public:
    Text();
    ~Text() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    FontStyle style() const { return style_; }
    void setStyle(FontStyle style);
    TextAlign alignment = TextAlign::Left;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Top;
    bool wrap = true;
    // Above 0, the type shrinks (down to this size) until the lines fit the box, in height and in width,
    // without breaking a word inside: a longer language gets smaller type rather than running out of
    // its box. At 0 the size is kept whatever the text.
    float minFontSize = 0;

    // The layout for the object's rectangle now (or for a given width), with its line count.
    const TextLayout& layout();
    const TextLayout& layoutForWidth(float width);
    // The size the lines are laid out and drawn at: the font size, or smaller where it had to fit.
    float shownFontSize() const { return shownSize_; }
    int lineCount() { return layout().lineCount(); }
    // The height the lines need, in canvas pixels.
    float preferredHeight() { return layout().height(); }

    void draw(FramePainter& painter, const UiElement& element) override;

    // How often any text was laid out or rasterised in this process: unchanged text costs neither.
    static std::uint64_t layoutsMade();
    static std::uint64_t rastersMade();

private:
    void dropLayout();
    void dropRaster();
    const Font* font(int pixelSize);
    const TextLayout& layoutForBox(float width, float height);

    std::string text_;
    float fontSize_ = 34;
    FontStyle style_ = FontStyle::Regular;

    std::optional<TextLayout> layout_;
    float layoutWidth_ = -1;
    float layoutHeight_ = -1;
    float shownSize_ = 34;
    // One white picture a line; none for an empty line.
    std::vector<std::shared_ptr<Texture>> lineRasters_;
    int rasterPixelSize_ = 0;
    bool fontMissingLogged_ = false;
};

} // namespace amorelle
