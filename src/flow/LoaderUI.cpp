/*
 * Draws loading progress as a bar and a percentage, and sizes a background picture to cover the
 * screen. Both readings come from the same adjusted fraction, so they agree. The picture is
 * measured when it is set and again whenever the component is enabled.
 */
#include "flow/LoaderUI.h"

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Sprite.h"
#include "platform/Text.h"

#include <cstdio>

namespace amorelle {

namespace {
constexpr float barStart = 65;
constexpr float barSpan = 515;
constexpr float barHeight = 48;
} // namespace

// Progress 0.2 shows as 0.4, 0.7 as 0.94 and 1 as 1.
float LoaderUI::shownFraction(float p) {
    return p < 0.4f ? 2 * p : 0.2f * p + 0.8f;
}

// The width runs from 65 at zero to 580 at one, so an empty bar still has a visible start.
Vec2 LoaderUI::barSize(float fraction) {
    return {fraction * barSpan + barStart, barHeight};
}

std::string LoaderUI::percentText(float fraction) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(fraction) * 100);
    std::string text = buffer;
    // The whole part zero is not written: ".00", not "0.00".
    if (text.starts_with("0.")) text.erase(0, 1);
    return text + "%";
}

Vec2 LoaderUI::coverSize(Vec2 picture, Vec2 screen) {
    if (picture.x <= 0 || picture.y <= 0 || screen.x <= 0 || screen.y <= 0) return picture;
    float scale = screen.y / picture.y;
    // A picture of 500 by 1000 on a 1000 by 1000 screen gets scale 2, not 1, because matching the
    // heights would leave the sides bare.
    if (picture.x * scale < screen.x) scale = screen.x / picture.x;
    scale *= Canvas::referenceWidth / screen.x;
    return {picture.x * scale, picture.y * scale};
}

void LoaderUI::setImageForBG(std::shared_ptr<Sprite> sprite) {
    if (logo) {
        logo->setActive(false);
        logo->destroy();
        // Cleared so that the next picture does not touch the destroyed logo.
        logo = nullptr;
    }
    if (!image) return;
    image->sprite = std::move(sprite);
    // Without a picture the image would fill its box with its colour.
    image->color.a = image->sprite ? 1.0f : 0.0f;
    sizePicture();
}

void LoaderUI::setProcent(float proc) {
    const float fraction = shownFraction(proc);
    if (progressImage) progressImage->sizeDelta = barSize(fraction);
    if (procentText) procentText->setText(percentText(fraction));
}

void LoaderUI::onEnable() {
    sizePicture();
}

void LoaderUI::sizePicture() {
    if (!image || !image->sprite) return;
    RectTransform* rect = image->gameObject().rectTransform();
    if (!rect) return;
    const Rect region = image->sprite->region();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = coverSize({region.width, region.height}, Canvas::screenSize());
    rect->anchoredPosition = {0, 0};
}

} // namespace amorelle
