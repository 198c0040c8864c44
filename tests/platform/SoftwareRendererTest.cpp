/*
 * Checks rendered frames by reading single pixels back and comparing them with colours worked out
 * by hand. The fixture joins an engine, a camera and a 414 x 896 renderer; tests add world sprites
 * or interface objects, run a frame and probe just inside and just outside the expected edges.
 * World and interface coordinates grow upward while pixel rows grow downward, which is why heights
 * are subtracted from the middle row. The tests of lean pictures go round the engine: they draw
 * two storage forms of one picture and demand identical pixels.
 */
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/ScrollRect.h"
#include "platform/SoftwareRenderer.h"
#include "platform/SpriteRenderer.h"
#include "support/TempDataDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

namespace amorelle {
namespace {

// Fills a new surface and hands it to the texture without freeing it here. Colour channels are cut
// to whole bytes while alpha is rounded, so 0.5 is stored as 127 in a colour and as 128 in alpha.
std::shared_ptr<Sprite> solidSprite(Color color, int width = 100, int height = 100) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGBA(surface->format, static_cast<Uint8>(color.r * 255),
                             static_cast<Uint8>(color.g * 255), static_cast<Uint8>(color.b * 255),
                             static_cast<Uint8>(std::lround(color.a * 255))));
    return Sprite::whole(Texture::fromSurface(surface, "solid"));
}

// Three steps of 255 leave room for rounding when colours are stored, tinted and blended in bytes.
// Alpha is not compared.
void expectColor(Color actual, Color expected, const char* where) {
    const float tolerance = 3.0f / 255;
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

const Color red{1, 0, 0, 1};
const Color blue{0, 0, 1, 1};
const Color black{0, 0, 0, 1};

Color mixOver(Color over, float alpha, Color under) {
    return {over.r * alpha + under.r * (1 - alpha), over.g * alpha + under.g * (1 - alpha),
            over.b * alpha + under.b * (1 - alpha), 1};
}

class SoftwareRendererTest : public ::testing::Test {
protected:
    Engine engine;
    SoftwareRenderer renderer{414, 896};

    // A half height of 5 shows 10 units over 896 pixels, 89.6 pixels a unit, with the world's
    // origin at pixel (207, 448). The tests below rest their arithmetic on these numbers.
    SoftwareRendererTest() {
        engine.setRenderer(&renderer);
        engine.createObject("Camera").addComponent<Camera>().orthographicSize = 5;
    }
    // Makes a sprite of 100 x 100 pixels, which measures one unit by default. The returned
    // reference lets a test change the tint or replace the sprite before running a frame.
    SpriteRenderer& worldSprite(const char* name, Color color, Vec3 position, int order) {
        GameObject& object = engine.createObject(name);
        object.transform().setLocalPosition(position);
        auto& sprite = object.addComponent<SpriteRenderer>();
        sprite.sprite = solidSprite(color);
        sprite.sortingOrder = order;
        return sprite;
    }
    GameObject& canvas() {
        GameObject& object = engine.createObject("Canvas");
        object.addComponent<Canvas>();
        return object;
    }
};

TEST_F(SoftwareRendererTest, HalfTransparentSpriteBlendsOverTheOneBelowWhateverTheHierarchyOrder) {
    // Added first but sorted above: sorting order decides, not the hierarchy.
    SpriteRenderer& top = worldSprite("top", {1, 1, 1, 1}, {0, 0, 0}, 5);
    top.color = {1, 1, 1, 0.5f};
    worldSprite("bottom", red, {0, 0, 0}, 0);
    engine.runFrame();
    // White at half alpha over red leaves 0.5 in green and blue. Had the hierarchy decided, the
    // opaque red would have been drawn last and both would be 0.
    expectColor(renderer.readPixel(207, 448), {1, 0.5f, 0.5f, 1}, "the overlap");
}

TEST_F(SoftwareRendererTest, CameraShowsTheOrthographicHalfHeightAboveAndBelowItsPosition) {
    // A 1 x 1 unit sprite at (2, 0) under a camera at (1, 0): 89.6 pixels a unit at 896 pixels high.
    worldSprite("sprite", red, {2, 0, 0}, 0);
    engine.scenes().activeScene().find("Camera")->transform().setLocalPosition({1, 0, 0});
    engine.runFrame();
    const float ppu = 896.0f / 10;
    // The sprite stands one unit right of the camera, so its centre falls at 207 + 89.6, cut to
    // column 296.
    const int centreX = static_cast<int>(207 + ppu);
    expectColor(renderer.readPixel(centreX, 448), red, "the sprite's centre");
    // Half the sprite is 44.8 pixels, which puts its right edge at about 341.4 and its top edge at
    // 403.2. The probes at column 342 and row 401 lie just beyond them.
    expectColor(renderer.readPixel(static_cast<int>(centreX + ppu / 2 + 2), 448), black, "right of it");
    expectColor(renderer.readPixel(centreX, static_cast<int>(448 - ppu / 2 - 2)), black, "above it");
}

TEST_F(SoftwareRendererTest, SpriteSaysItsOwnPixelsPerUnitAndPivot) {
    // 100 pixels at 50 a unit stand 2 units tall on their bottom-middle pivot, from the origin upward.
    SpriteRenderer& feet = worldSprite("feet", red, {0, 0, 0}, 0);
    const auto& solid = feet.sprite;
    // Texture and region are kept; only the pivot and the pixels per unit change, so the new size
    // and place come from these two alone.
    feet.sprite = std::make_shared<Sprite>(solid->texture(), solid->region(), Vec2{0.5f, 0}, 50.0f, "feet");
    engine.runFrame();
    const float ppu = 896.0f / 10;
    // Two units are 179.2 pixels, so the top edge is at 268.8; rows 270 and 266 lie on either side
    // of it.
    expectColor(renderer.readPixel(207, static_cast<int>(448 - 2 * ppu + 2)), red, "just below its top");
    expectColor(renderer.readPixel(207, static_cast<int>(448 - 2 * ppu - 2)), black, "above it");
    expectColor(renderer.readPixel(207, 448 + 2), black, "below its pivot");
    // The pivot is in the middle horizontally, so one of the two units lies to the right of column
    // 207.
    expectColor(renderer.readPixel(static_cast<int>(207 + ppu - 2), 440), red, "inside its right edge");
}

TEST_F(SoftwareRendererTest, InterfaceDrawsOverTheWorldInHierarchyOrder) {
    // The sprite lies under the middle probe with a sorting order of 100, yet blue is expected
    // there: no sorting order lifts a world sprite over a canvas.
    worldSprite("world", red, {0, 0, 0}, 100);
    GameObject& root = canvas();
    GameObject& first = root.createChild("first");
    first.addRectTransform().stretch();
    first.addComponent<Image>().color = Color::rgb(0x00FF00);
    GameObject& second = root.createChild("second");
    // At the canvas scale of 414 / 828 this square is 50 pixels wide about the middle, so the
    // probe at (10, 10) meets only the stretched sibling.
    second.addRectTransform().placeAt({0.5f, 0.5f}, {100, 100});
    second.addComponent<Image>().color = blue;
    engine.runFrame();
    expectColor(renderer.readPixel(207, 448), blue, "the later sibling");
    expectColor(renderer.readPixel(10, 10), Color::rgb(0x00FF00), "the earlier one, over the world");
}

TEST_F(SoftwareRendererTest, ImageColourTintsItsPicture) {
    GameObject& root = canvas();
    GameObject& tinted = root.createChild("tinted");
    tinted.addRectTransform().stretch();
    auto& image = tinted.addComponent<Image>();
    image.sprite = solidSprite({1, 1, 1, 1}, 10, 10);
    image.color = Color::rgb(0xE0527A);
    engine.runFrame();
    expectColor(renderer.readPixel(207, 448), Color::rgb(0xE0527A), "a white picture in rose");
    // Sprite and colour are both replaced on a component that has already been drawn, so the next
    // frame has to pick up the change.
    image.sprite = solidSprite({0.5f, 1, 1, 1}, 10, 10);
    image.color = {1, 0.5f, 0, 1};
    engine.runFrame();
    // Each channel is multiplied: 0.5 x 1, 1 x 0.5 and 1 x 0. A tint that replaced the picture's
    // colour would give 1 in red instead.
    expectColor(renderer.readPixel(207, 448), {0.5f, 0.5f, 0, 1}, "colours multiplied");
}

TEST_F(SoftwareRendererTest, OverlaySceneDrawsAboveTheSceneThatHoldsIt) {
    auto fullScreen = [](Color color) {
        // The colour is captured by copy because this builder is kept by the scene registry and
        // runs after the outer lambda's parameter is gone.
        return [color](Scene& scene) {
            GameObject& root = scene.createObject("Canvas");
            root.addComponent<Canvas>();
            GameObject& fill = root.createChild("fill");
            fill.addRectTransform().stretch();
            fill.addComponent<Image>().color = color;
        };
    };
    engine.scenes().registerScene("base", fullScreen(red));
    engine.scenes().registerScene("popup", fullScreen(blue));
    engine.scenes().loadScene("base", LoadMode::Single);
    engine.scenes().loadScene("popup", LoadMode::Overlay);
    engine.runFrames(2);
    // Both scenes fill the whole frame, so the middle pixel tells which of them was drawn last.
    expectColor(renderer.readPixel(207, 448), blue, "the overlay");
}

struct WindowSize {
    int width, height;
};

// GoogleTest finds this function by the argument's type and prints the size, as in 414x896,
// instead of the raw bytes of the struct.
void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.width << 'x' << size.height;
}

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class AnchorsAtWindowSize : public SoftwareRendererTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(AnchorsAtWindowSize, AnchorsAndPivotsPlaceInterfaceByTheCanvasScale) {
    renderer.resize(GetParam().width, GetParam().height);
    GameObject& root = canvas();
    // Hung from the top-right corner by its own top-right corner, 20 in and 30 down.
    GameObject& corner = root.createChild("corner");
    RectTransform& rt = corner.addRectTransform();
    // With both anchors and the pivot in the top-right corner, anchoredPosition is the offset
    // between the two corners. Y grows upward, so -30 moves the image down.
    rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
    rt.sizeDelta = {200, 100};
    rt.anchoredPosition = {-20, -30};
    corner.addComponent<Image>().color = red;
    // A bar over the bottom fifth, full width, anchors apart.
    GameObject& bar = root.createChild("bar");
    RectTransform& barRect = bar.addRectTransform();
    barRect.anchorMin = {0, 0};
    barRect.anchorMax = {1, 0.2f};
    // When the anchors are apart, sizeDelta is added to the area between them; zero makes the bar
    // exactly that area.
    barRect.sizeDelta = {0, 0};
    bar.addComponent<Image>().color = blue;
    engine.runFrame();

    // The canvas is 828 units wide whatever the window. At 414 pixels the scale is 0.5 and the
    // corner image spans columns 304 to 404 and rows 15 to 65; at 720 it is about 0.87, giving 528
    // to 702 and 26 to 113. Probing two pixels from each edge keeps the cut to whole pixels from
    // deciding the result.
    const float scale = GetParam().width / 828.0f;
    const int right = static_cast<int>((828 - 20) * scale), left = static_cast<int>((828 - 220) * scale);
    const int top = static_cast<int>(30 * scale), bottom = static_cast<int>(130 * scale);
    expectColor(renderer.readPixel(right - 2, top + 2), red, "inside the top-right corner");
    expectColor(renderer.readPixel(left + 2, bottom - 2), red, "inside the bottom-left corner");
    expectColor(renderer.readPixel(right + 2, top + 2), black, "right of it");
    expectColor(renderer.readPixel(left + 2, top - 2), black, "above it");
    expectColor(renderer.readPixel(left - 2, bottom - 2), black, "left of it");
    // Anchors count from the bottom and rows from the top, so the bottom fifth starts at 0.8 of
    // the height: row 716 of 896, or 1024 of 1280.
    const int barTop = static_cast<int>(GetParam().height * 0.8f);
    expectColor(renderer.readPixel(1, barTop + 2), blue, "the bar's top-left");
    expectColor(renderer.readPixel(GetParam().width - 2, GetParam().height - 1), blue,
                "the bar's bottom-right");
    expectColor(renderer.readPixel(GetParam().width / 2, barTop - 3), black, "above the bar");
}

// The two windows differ in shape as well as in scale, so a layout that scaled by height instead
// of width would fail at one of them.
INSTANTIATE_TEST_SUITE_P(Sizes, AnchorsAtWindowSize,
                         ::testing::Values(WindowSize{414, 896}, WindowSize{720, 1280}));

TEST_F(SoftwareRendererTest, ScrollViewCutsItsContentAtItsEdges) {
    GameObject& root = canvas();
    GameObject& view = root.createChild("view");
    view.addRectTransform().placeAt({0.5f, 0.5f}, {400, 400});
    view.addComponent<ScrollRect>();
    GameObject& content = view.createChild("content");
    content.addRectTransform().placeAt({0.5f, 0.5f}, {800, 800});
    content.addComponent<Image>().color = red;
    engine.runFrame();
    const float scale = 414 / 828.0f;
    expectColor(renderer.readPixel(207, 448), red, "inside the view");
    // The view reaches 100 pixels from the middle and the content 200. This probe is 105 pixels
    // out, so it is black only if the content was cut.
    expectColor(renderer.readPixel(static_cast<int>(207 + 210 * scale), 448), black, "beside the view");
}

TEST_F(SoftwareRendererTest, ScaledInterfaceObjectGrowsAboutItsPivot) {
    GameObject& root = canvas();
    GameObject& popup = root.createChild("popup");
    popup.addRectTransform().placeAt({0.5f, 0.5f}, {100, 100});
    popup.transform().setLocalScale({2, 2, 1});
    popup.addComponent<Image>().color = red;
    engine.runFrame();
    const float scale = 414 / 828.0f;
    // Doubled, the square reaches 100 units from the middle instead of 50. The probes at 95 and
    // 105 units hold that edge from both sides.
    expectColor(renderer.readPixel(static_cast<int>(207 + 95 * scale), 448), red, "inside twice the size");
    expectColor(renderer.readPixel(static_cast<int>(207 + 105 * scale), 448), black, "outside it");
}

// A layer of 64 x 48 whose drawing, with half-transparent and coloured pixels, fills only the middle;
// `marked` puts an invisible but non-empty pixel in two corners, so that nothing of it is trimmed.
SDL_Surface* layerPicture(bool marked) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
    // The drawing fills columns 20 to 43 and rows 10 to 29, a block of 24 x 20; the test below
    // asserts that width for the trimmed surface.
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 44; ++x) {
            // Every third diagonal is half transparent and the colours change with x and y, so a
            // picture placed one pixel off or blended wrongly cannot pass unnoticed.
            const auto alpha = static_cast<Uint8>((x + y) % 3 == 0 ? 128 : 255);
            const Uint32 pixel =
                SDL_MapRGBA(surface->format, static_cast<Uint8>(x * 5), static_cast<Uint8>(y * 7), 90, alpha);
            // The pitch is in bytes and may include padding, so it is divided by 4 to step through
            // 32-bit pixels.
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = pixel;
        }
    if (marked) {
        // Red 1 with alpha 0 makes the stored value non-zero though nothing is seen. Two opposite
        // corners are enough to stretch the bounds over all 64 x 48 pixels.
        const Uint32 invisible = SDL_MapRGBA(surface->format, 1, 0, 0, 0);
        static_cast<Uint32*>(surface->pixels)[0] = invisible;
        static_cast<Uint32*>(surface->pixels)[47 * surface->pitch / 4 + 63] = invisible;
    }
    return surface;
}

// An opaque background of 64 x 48 in three bytes a pixel, and the same picture in 32-bit RGBA.
SDL_Surface* backgroundPicture(Uint32 format) {
    // The depth is 0 because the format alone settles how many bytes a pixel takes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 0, format);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const SDL_Rect pixel{x, y, 1, 1};
            // Filling one-pixel rectangles lets SDL write either pixel size, so both formats get
            // the same colours. SDL_MapRGB makes the pixel opaque where the format has alpha. The
            // factors keep red and green within a byte (at most 252 and 235), and the remainder
            // does so for blue.
            SDL_FillRect(surface, &pixel,
                         SDL_MapRGB(surface->format, static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 5),
                                    static_cast<Uint8>((x * y) % 251)));
        }
    return surface;
}

enum class LeanForm { Trimmed, ThreeBytes };

// One placement to draw in both forms. The region is in pixels of the full 64 x 48 picture even
// when the stored surface is trimmed; the screen rectangle is in target pixels, may be fractional
// and may reach outside the frame.
struct LeanDrawCase {
    const char* what;
    LeanForm form;
    Rect region;
    Rect screen;
    Color tint;
    // When set, the frame is drawn into an ABGR8888 surface given to the renderer instead of the
    // renderer's own target.
    bool otherTargetLayout;
    // Where the lean picture was in the two frames before (a background at rest, or sliding in).
    std::optional<Rect> before = std::nullopt;
};

void PrintTo(const LeanDrawCase& drawCase, std::ostream* out) {
    *out << drawCase.what;
}

class LeanPictureDraws : public ::testing::TestWithParam<LeanDrawCase> {};

// Pictures keep less in memory than the full RGBA picture (no empty margins, no alpha where nothing is
// transparent), and an opaque one at rest is copied from a converted copy; the frame must not show the
// difference.
TEST_P(LeanPictureDraws, AsTheFullRgbaPictureWould) {
    const LeanDrawCase& drawCase = GetParam();
    std::shared_ptr<Texture> lean, full;
    if (drawCase.form == LeanForm::Trimmed) {
        lean = Texture::fromSurface(layerPicture(false), "trimmed");
        full = Texture::fromSurface(layerPicture(true), "whole");
        // These checks protect the premise: if both textures were stored alike, equal frames would
        // prove nothing.
        ASSERT_EQ(lean->surface()->w, 24);
        ASSERT_EQ(full->surface()->w, 64);
    } else {
        lean = Texture::fromSurface(backgroundPicture(SDL_PIXELFORMAT_RGB24), "three bytes");
        full = Texture::fromSurface(backgroundPicture(SDL_PIXELFORMAT_RGBA32), "four bytes");
        ASSERT_EQ(lean->surface()->format->BytesPerPixel, 3);
    }
    ASSERT_EQ(lean->width(), full->width());

    // Draws the texture at each rectangle in turn, repainting the target before each, and returns
    // the pixels of the last frame. A new renderer for each call keeps anything remembered about
    // one texture from helping the other.
    auto frameOf = [&](const std::shared_ptr<Texture>& texture, std::vector<Rect> frames) {
        SoftwareRenderer renderer(160, 120);
        SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 160, 120, 32, SDL_PIXELFORMAT_ABGR8888);
        if (drawCase.otherTargetLayout) renderer.setTarget(other);
        for (const Rect& screen : frames) {
            // SDL_FillRect obeys the clip, so the one left from the frame before is lifted before
            // the whole target is repainted.
            SDL_SetClipRect(renderer.target(), nullptr);
            SDL_FillRect(renderer.target(), nullptr, SDL_MapRGBA(renderer.target()->format, 30, 60, 90, 255));
            // Leaves a border of 5 pixels left and right, 3 above and 7 below that no drawing may
            // touch.
            const SDL_Rect clip{5, 3, 150, 110};
            SDL_SetClipRect(renderer.target(), &clip);
            renderer.drawSprite(Sprite(texture, drawCase.region, {0.5f, 0.5f}, 100, "picture"), screen,
                                drawCase.tint);
        }
        const SDL_Surface* target = renderer.target();
        std::vector<Uint32> pixels;
        for (int y = 0; y < target->h; ++y)
            for (int x = 0; x < target->w; ++x)
                pixels.push_back(static_cast<const Uint32*>(target->pixels)[y * target->pitch / 4 + x]);
        // The renderer may be drawing into this surface, so it is freed only after its pixels have
        // been copied out.
        SDL_FreeSurface(other);
        return pixels;
    };
    const std::vector<Uint32> expected = frameOf(full, {drawCase.screen});
    const Rect before = drawCase.before.value_or(drawCase.screen);
    // The full picture needs a single frame, but the lean one is drawn twice at its earlier place
    // first, so that a copy kept for a picture at rest can come into play. Without an earlier
    // place all three frames are alike; with one, the last frame shows the picture moved, and a
    // copy reused at the old place would differ.
    const std::vector<Uint32> actual = frameOf(lean, {before, before, drawCase.screen});
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    // Equality is exact here, with no tolerance. Counting gives one failure with a number instead
    // of up to 19200 separate ones.
    for (size_t i = 0; i < actual.size(); ++i) differing += actual[i] != expected[i];
    EXPECT_EQ(differing, 0) << "pixels that differ from the full picture's frame";
}

constexpr Rect wholeLayer{0, 0, 64, 48};
constexpr Color untinted{1, 1, 1, 1};

// The placements cover drawing at the picture's own size, enlarging, shrinking to fractional
// rectangles, tinting, and another target layout. The region {30, 5, 30, 30} keeps only columns 30
// to 43 of the drawing, so the trimmed surface has to be cut as well as shifted. The region {0, 0,
// 15, 8} ends before the drawing starts at (20, 10), so the frame must stay plain background. The
// rectangle {120, -10, 60, 46} runs past the clip's right edge at 155 and its top at 3 without any
// scaling.
INSTANTIATE_TEST_SUITE_P(
    Placements, LeanPictureDraws,
    ::testing::Values(
        LeanDrawCase{"trimmed as it is", LeanForm::Trimmed, wholeLayer, {10, 10, 64, 48}, untinted, false},
        LeanDrawCase{"trimmed enlarged past the clip",
                     LeanForm::Trimmed,
                     wholeLayer,
                     {-37, -21, 211, 158},
                     untinted,
                     false},
        LeanDrawCase{
            "trimmed shrunk", LeanForm::Trimmed, wholeLayer, {31.4f, 17.2f, 26.3f, 19.7f}, untinted, false},
        LeanDrawCase{"a region cutting the drawing",
                     LeanForm::Trimmed,
                     {30, 5, 30, 30},
                     {12, 8, 97, 83},
                     untinted,
                     false},
        LeanDrawCase{
            "a region of margin only", LeanForm::Trimmed, {0, 0, 15, 8}, {0, 0, 160, 120}, untinted, false},
        LeanDrawCase{"trimmed tinted and faded",
                     LeanForm::Trimmed,
                     wholeLayer,
                     {20, 15, 100, 75},
                     {1, 0.4f, 0.7f, 0.6f},
                     false},
        LeanDrawCase{
            "trimmed into another layout", LeanForm::Trimmed, wholeLayer, {10, 10, 64, 48}, untinted, true},
        LeanDrawCase{"trimmed twice as big into another layout",
                     LeanForm::Trimmed,
                     wholeLayer,
                     {6, 4, 128, 96},
                     untinted,
                     true},
        LeanDrawCase{"three bytes enlarged past the clip",
                     LeanForm::ThreeBytes,
                     wholeLayer,
                     {-37, -21, 211, 158},
                     untinted,
                     false},
        LeanDrawCase{"three bytes shrunk from a region",
                     LeanForm::ThreeBytes,
                     {7, 3, 50, 40},
                     {31.4f, 17.2f, 26.3f, 19.7f},
                     untinted,
                     false},
        LeanDrawCase{"three bytes tinted and faded",
                     LeanForm::ThreeBytes,
                     wholeLayer,
                     {20, 15, 100, 75},
                     {1, 0.4f, 0.7f, 0.6f},
                     false},
        LeanDrawCase{"three bytes into another layout",
                     LeanForm::ThreeBytes,
                     wholeLayer,
                     {10, 10, 64, 48},
                     untinted,
                     true},
        LeanDrawCase{"three bytes at its own size past the clip",
                     LeanForm::ThreeBytes,
                     {4, 2, 60, 46},
                     {120, -10, 60, 46},
                     untinted,
                     false},
        LeanDrawCase{"three bytes slid in from elsewhere",
                     LeanForm::ThreeBytes,
                     wholeLayer,
                     {10, 10, 64, 48},
                     untinted,
                     false,
                     Rect{12, 10, 64, 48}}));

struct CoverCase {
    const char* what;
    // World units a picture pixel measures: 9 makes the 100-pixel picture cover the whole frame.
    float pixelsPerUnit;
    float alpha;
    // Tells whether the sprite lies over the pixel at (2, 2), which otherwise must show the
    // background.
    bool coversTheCorner;
};

void PrintTo(const CoverCase& c, std::ostream* out) {
    *out << c.what;
}

class OpaqueCover : public SoftwareRendererTest, public ::testing::WithParamInterface<CoverCase> {};

// The frame is cleared only when nothing opaque covers it all; what the frame before showed must never
// show through.
TEST_P(OpaqueCover, FrameShowsTheBackgroundColourWhereverNothingIsDrawn) {
    const CoverCase& c = GetParam();
    renderer.background = blue;
    SpriteRenderer& before = worldSprite("before", red, {0, 0, 0}, 0);
    // At 9 pixels a unit the picture is 11.1 units, about 995 pixels, so it covers all 896 rows
    // and 414 columns. Anything left over from this frame would later show as red.
    before.sprite = std::make_shared<Sprite>(solidSprite(red)->texture(), Rect{0, 0, 100, 100},
                                             Vec2{0.5f, 0.5f}, 9.0f, "red cover");
    engine.runFrame();
    // Confirms that red really reached the corner; otherwise the later checks could not detect a
    // leftover.
    ASSERT_NE(renderer.readPixel(2, 2).r, 0);
    before.gameObject().setActive(false);

    // A format without alpha makes the cover opaque by its layout, so only the tint's alpha can
    // let the background through.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 0, 255, 0));
    SpriteRenderer& cover = worldSprite("cover", red, {0, 0, 0}, 0);
    cover.sprite = std::make_shared<Sprite>(Texture::fromSurface(rgb, "green"), Rect{0, 0, 100, 100},
                                            Vec2{0.5f, 0.5f}, c.pixelsPerUnit, "green");
    cover.color = {1, 1, 1, c.alpha};
    // Repeating the frame catches a clear that is wrongly left out: a cover at half alpha over its
    // own last frame would build up green as 0.5, 0.75, 0.875 instead of staying at 0.5.
    for (int frame = 0; frame < 3; ++frame) {
        engine.runFrame();
        const Color green{0, 1, 0, 1};
        const Color under = mixOver(green, c.alpha, blue);
        expectColor(renderer.readPixel(207, 448), under, "the middle");
        // At 100 pixels a unit the cover is about 90 pixels wide in the middle, so the corner must
        // be plain blue although the frame before was red there.
        expectColor(renderer.readPixel(2, 2), c.coversTheCorner ? under : blue, "the corner");
    }
}

INSTANTIATE_TEST_SUITE_P(Covers, OpaqueCover,
                         ::testing::Values(CoverCase{"the whole frame", 9.0f, 1, true},
                                           CoverCase{"the middle only", 100.0f, 1, false},
                                           CoverCase{"the whole frame half faded", 9.0f, 0.5f, true}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "the whole frame" becomes "the_whole_frame". The names
                             // must also stay unique within the suite.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST_F(SoftwareRendererTest, ScreenshotIsAPngOfTheFrame) {
    testing::TempDataDir dir;
    worldSprite("sprite", red, {0, 0, 0}, 0);
    engine.runFrame();
    const auto path = dir.path() / "frame.png";
    ASSERT_TRUE(renderer.savePng(path).ok());
    // Reading the file back through SDL_image shows that it decodes; only its size is compared,
    // not its colours.
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 414);
    EXPECT_EQ(loaded->h, 896);
    SDL_FreeSurface(loaded);
}

} // namespace
} // namespace amorelle
