/*
 * Lays out a text for its box and draws it from cached pictures of its lines. Work is kept at two
 * levels: the layout depends on words, style, size and box, and the line pictures depend on that
 * layout and the window's scale. Changing an input drops its level and whatever was built from it,
 * and the next layout or draw rebuilds what is missing. Colour and an element's own scale are
 * applied while drawing and drop nothing.
 */
#include "platform/Text.h"

#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/Log.h"
#include "platform/FramePainter.h"
#include "platform/Sprite.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

namespace amorelle {
namespace {

// Totals over all texts; the first rises once for every font size tried.
std::uint64_t layoutCounter = 0;
std::uint64_t rasterCounter = 0;

} // namespace

Text::Text() {
    raycastTarget = false;
}
Text::~Text() = default;

std::uint64_t Text::layoutsMade() {
    return layoutCounter;
}
std::uint64_t Text::rastersMade() {
    return rasterCounter;
}

void Text::setText(std::string text) {
    // Setting the same words again keeps the layout and the line pictures.
    if (text == text_) return;
    text_ = std::move(text);
    dropLayout();
}

void Text::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    dropLayout();
}

void Text::setStyle(FontStyle style) {
    if (style == style_) return;
    style_ = style;
    dropLayout();
}

void Text::dropLayout() {
    layout_.reset();
    layoutWidth_ = -1;
    dropRaster();
}

// Drawing never asks for a pixel size below 1, so 0 matches none and forces new pictures.
void Text::dropRaster() {
    lineRasters_.clear();
    rasterPixelSize_ = 0;
}

// Null when the font cannot be had. The error is logged once for each text, or it would repeat on
// every draw.
const Font* Text::font(int pixelSize) {
    auto font = Font::get(style_, pixelSize);
    if (!font) {
        if (!fontMissingLogged_) Log::error(font.error());
        fontMissingLogged_ = true;
        return nullptr;
    }
    return font->get();
}

const TextLayout& Text::layout() {
    const std::optional<UiElement> placed = DrawList::place(gameObject());
    return placed ? layoutForBox(placed->localRect.width, placed->localRect.height) : layoutForBox(0, 0);
}

const TextLayout& Text::layoutForWidth(float width) {
    return layoutForBox(width, 0);
}

const TextLayout& Text::layoutForBox(float width, float height) {
    const float wrapWidth = wrap ? width : 0;
    // Only a fitting text depends on its box's height.
    const float fitHeight = minFontSize > 0 ? height : 0;
    if (layout_ && layoutWidth_ == wrapWidth && layoutHeight_ == fitHeight) return *layout_;
    dropRaster();
    int size = static_cast<int>(std::lround(fontSize_));
    const int smallest = minFontSize > 0 ? std::max(1, static_cast<int>(std::lround(minFontSize))) : size;
    // Shrinks one size at a time until the text fits without breaking a word. From 20 with a
    // minimum of 14, a text that fits at 17 is laid out four times; one that never fits stays at
    // 14 and overflows. Without a minimum the first pass is the last.
    for (;;) {
        const Font* reference = font(size);
        layout_ = reference ? TextLayout::wrap(*reference, text_, wrapWidth) : TextLayout{};
        ++layoutCounter;
        if (!reference || size <= smallest) break;
        const bool fitsHeight = fitHeight <= 0 || layout_->height() <= fitHeight;
        const bool fitsWidth = width <= 0 || layout_->widestLine() <= width;
        if (fitsHeight && fitsWidth && !layout_->brokeAWord()) break;
        --size;
    }
    shownSize_ = static_cast<float>(size);
    layoutWidth_ = wrapWidth;
    layoutHeight_ = fitHeight;
    return *layout_;
}

void Text::draw(FramePainter& painter, const UiElement& element) {
    const Color tint = drawnColor();
    if (tint.a <= 0 || text_.empty()) return;
    const TextLayout& lines = layoutForBox(element.localRect.width, element.localRect.height);
    if (lines.lineCount() == 0) return;
    // Rasterised for the window's scale only: a text growing in a popup's scale tween is stretched, not
    // rasterised again every frame.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(shownSize_ * Canvas::scale())));
    if (rasterPixelSize_ != pixelSize) {
        dropRaster();
        const Font* raster = font(pixelSize);
        // The pixel size is not recorded on this path, so the next draw tries the font again.
        if (!raster) return;
        for (const TextLayout::Line& line : lines.lines()) {
            // Drawn white once; the colour is applied when the line is copied, so a colour tween costs
            // nothing.
            SDL_Surface* surface =
                line.text.empty()
                    ? nullptr
                    : TTF_RenderUTF8_Blended(raster->handle(), line.text.c_str(), {255, 255, 255, 255});
            // An empty line keeps a null entry, so an index still gives the line's height in the
            // block.
            lineRasters_.push_back(surface ? Texture::fromSurface(surface, line.text) : nullptr);
        }
        rasterPixelSize_ = pixelSize;
        ++rasterCounter;
    }

    const Rect box = element.rect;
    const float lineHeight = lines.lineHeight() * element.scale.y;
    const float blockHeight = lineHeight * static_cast<float>(lines.lineCount());
    // Canvas y grows upward. In a box from 100 to 160 with two lines of 20, the block's top is 160
    // for top, 150 for middle and 140 for bottom alignment.
    float top = box.yMax();
    if (verticalAlignment == TextVerticalAlign::Middle)
        top = box.center().y + blockHeight / 2;
    else if (verticalAlignment == TextVerticalAlign::Bottom)
        top = box.y + blockHeight;
    const Rect screenBox = Canvas::canvasToScreen(box);
    for (size_t i = 0; i < lineRasters_.size(); ++i) {
        const Texture* raster = lineRasters_[i].get();
        if (!raster) continue;
        const Vec2 lineTop = Canvas::canvasToScreen(Vec2{box.x, top - lineHeight * static_cast<float>(i)});
        // The pictures are already in screen pixels, so only the element's own scale is applied.
        const float width = static_cast<float>(raster->width()) * element.scale.x;
        const float height = static_cast<float>(raster->height()) * element.scale.y;
        float x = screenBox.x;
        if (alignment == TextAlign::Center)
            x = screenBox.center().x - width / 2;
        else if (alignment == TextAlign::Right)
            x = screenBox.xMax() - width;
        // Whole pixels, so unscaled text is copied pixel for pixel.
        painter.drawMask(*raster, {std::round(x), std::round(lineTop.y), width, height}, tint);
    }
}

} // namespace amorelle
