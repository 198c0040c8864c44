/*
 * Builds a whole stage from flat coloured blocks, renders it in software and reads single pixels
 * to prove that each layer is drawn where it belongs. The fixture sets up a 400 by 800 screen, a
 * camera and saved progress; the test then adds a background, the heroine and another person, lets
 * their movement finish and probes world positions. Each colour stands for one choice, so a wrong
 * body, dress or face shows up as a wrong colour. The picture is also saved as a PNG.
 */
#include "story/BG_Mover.h"
#include "story/CharacterControl.h"
#include "story/Character_HERO.h"

#include "StageTestSupport.h"
#include "persistence/EpisodeData.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SoftwareRenderer.h"
#include "platform/SpriteRenderer.h"
#include "support/KeptProgress.h"
#include "support/TempDataDir.h"
#include "support/ScreenshotFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

using testing::solidSprite;

// The colours must differ by more than expectColor tolerates. The closest pair, sand and skin, is
// 8 apart in red and 11 in green, against a tolerance of 3.
const Color teal = Color::rgb(0x2E8C8C);
const Color sand = Color::rgb(0xE8D3A0);
const Color skin = Color::rgb(0xF0C8A0);
const Color hairBrown = Color::rgb(0x6B3E26);
const Color rose = Color::rgb(0xE0527A);
const Color gold = Color::rgb(0xF4B942);
const Color plum = Color::rgb(0x3B2A4D);
const Color mint = Color::rgb(0x3FB68B);

// A picture in world units at 100 pixels a unit.
std::shared_ptr<Sprite> block(Color color, float width, float height, std::string name) {
    return solidSprite(color, static_cast<int>(width * 100), static_cast<int>(height * 100), std::move(name));
}

// A background 12 x 10 units, teal on its left half and sand on its right.
std::shared_ptr<Sprite> twoToneBackground() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1200, 1000, 32, SDL_PIXELFORMAT_RGBA32);
    auto fill = [&](Color c, SDL_Rect area) {
        // Adding 0.5 before the cast rounds to the nearest byte, where the cast alone would cut
        // the fraction off.
        SDL_FillRect(surface, &area,
                     SDL_MapRGBA(surface->format, static_cast<Uint8>(c.r * 255 + 0.5f),
                                 static_cast<Uint8>(c.g * 255 + 0.5f), static_cast<Uint8>(c.b * 255 + 0.5f),
                                 255));
    };
    fill(teal, {0, 0, 600, 1000});
    fill(sand, {600, 0, 600, 1000});
    return Sprite::whole(Texture::fromSurface(surface, "background"));
}

void expectColor(Color actual, Color expected, const char* where) {
    // Leaves room for rounding on the way through the renderer. Alpha is not compared.
    const float tolerance = 3.0f / 255;
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

// The position is relative to the parent, so a layer travels with its figure, and the sorting
// order decides which layer covers which.
SpriteRenderer& layer(GameObject& parent, const char* name, Vec3 at, int order) {
    GameObject& object = parent.createChild(name);
    object.transform().setLocalPosition(at);
    auto& renderer = object.addComponent<SpriteRenderer>();
    renderer.sortingOrder = order;
    return renderer;
}

class StageScreenshotTest : public ::testing::Test {
protected:
    testing::TempDataDir dataDir;
    testing::KeptProgress progress{"n1"};
    // Read before the constructor body changes the size, so that the destructor can put the shared
    // value back for other tests.
    Vec2 screenBefore = Canvas::screenSize();
    Engine engine;
    // 80 pixels a world unit: the view is 5 units wide and 10 high, centred on the origin.
    SoftwareRenderer renderer{400, 800};

    StageScreenshotTest() {
        Canvas::setScreenSize({400, 800});
        engine.setRenderer(&renderer);
        // The orthographic size is half the view's height: 10 units over 800 pixels give 80 pixels
        // a unit.
        engine.createObject("Camera").addComponent<Camera>().orthographicSize = 5;
        progress.kept.loadFastData();
    }
    ~StageScreenshotTest() override { Canvas::setScreenSize(screenBefore); }
    // Pixel rows grow downward while world y grows upward, hence the minus. The point (1.2, -2)
    // lands on pixel (296, 560).
    static Vec2 screenOf(float x, float y) { return {200 + x * 80, 400 - y * 80}; }
    Color pixelAt(float x, float y) const {
        const Vec2 p = screenOf(x, y);
        return renderer.readPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

TEST_F(StageScreenshotTest, EveryLayerOfTheStageIsDrawnInItsPlace) {
    GameObject& background = engine.createObject("Background");
    background.addComponent<SpriteRenderer>().sprite = twoToneBackground();
    BG_Mover& mover = background.addComponent<BG_Mover>();
    mover.progress = &progress;

    // The heroine on the left: body, then clothes, hair and a necklace over it.
    GameObject& heroObject = engine.createObject("Hero");
    // At x = -4.5 the figure is outside the view, which ends at -2.5, so it can only be seen once
    // it has moved to showPosition.
    heroObject.transform().setLocalPosition({-4.5f, -1, 0});
    auto& hero = heroObject.addComponent<Character_HERO>();
    hero.progress = &progress;
    hero.showPosition = {-1.2f, -1, 0};
    hero.spriteRenderer = &heroObject.addComponent<SpriteRenderer>();
    hero.spriteRenderer->sortingOrder = 10;
    hero.clothSpriteRender = &layer(heroObject, "clothes", {0, -0.3f, 0}, 11);
    hero.hairSpriteRender = &layer(heroObject, "hair", {0, 1.4f, 0}, 12);
    hero.accessSpriteRender = &layer(heroObject, "accessory", {0.3f, 0.9f, 0}, 13);

    auto alice = std::make_shared<HeroPerson>("Алиса", "Alice");
    // The first body and the first clothes have colours of their own, so ignoring the saved number
    // 1 would show sand or mint instead.
    alice->bodies = {block(sand, 1.2f, 3.6f, "body0"), block(skin, 1.2f, 3.6f, "body1")};
    alice->hairDesc.emplace_back("", "", block(hairBrown, 1.0f, 0.8f, "hair0"), "", 0, false);
    alice->clothesDesc.emplace_back("", "", block(mint, 1.2f, 1.6f, "clothes0"), "0", 0, false);
    alice->clothesDesc.emplace_back("", "", block(rose, 1.2f, 1.6f, "clothes1"), "1", 0, false);
    // The only accessory has the id 2, so the saved 2 has to be matched against ids and not used
    // as a position.
    alice->accessDesc.emplace_back("", "", block(gold, 0.3f, 0.3f, "necklace"), "2", 0, false);
    progress.kept.setValueForKey("bodyNum", 1);
    progress.kept.setValueForKey("clothesNum", 1);
    progress.kept.setAccessoriesNum(2);

    // Another person on the right, with a face overlay.
    GameObject& otherObject = engine.createObject("Person");
    otherObject.transform().setLocalPosition({4.5f, -1, 0});
    auto& other = otherObject.addComponent<CharacterControl>();
    other.showPosition = {1.2f, -1, 0};
    other.spriteRenderer = &otherObject.addComponent<SpriteRenderer>();
    other.spriteRenderer->sortingOrder = 10;
    other.currentEmo = &layer(otherObject, "currentEmo", {0, 1.2f, 0}, 11);
    other.animEmo = &layer(otherObject, "animEmo", {0, 1.2f, 0}, 12);
    auto boris = std::make_shared<Person>("Борис", "Boris");
    boris->sprite = block(plum, 1.2f, 3.6f, "boris");
    // Only face 3 is gold, so a gold pixel proves that Happy picked that face.
    for (int i = 0; i < 6; ++i)
        boris->emotions.push_back(block(i == 3 ? gold : mint, 0.6f, 0.4f, "face" + std::to_string(i)));

    engine.runFrame();
    // The background is 12 units wide and the view 5, so it can shift 3.5 units either way. At -1
    // the view covers its x from -6 to -1, which is all teal.
    mover.setBGOffset(-1);
    hero.UpdateCharacterWithPerson(alice);
    hero.showHidePerson(true);
    other.UpdateCharacterWithPerson(boris);
    other.showHidePerson(true);
    other.UpdateCharacterWithEmotion(DialogueEmotion::Happy);
    engine.runFor(1.5);
    // The probes below rely on the final positions, so the test stops here if a figure is still
    // moving.
    ASSERT_FALSE(hero.isAnimated());
    ASSERT_FALSE(other.isAnimated());
    engine.runFrame();

    ASSERT_TRUE(renderer.savePng(testing::screenshotFolder("stage") / "stage.png"));
    expectColor(pixelAt(0, 4), teal, "the background, panned to its left edge");
    // The body spans y from -2.8 to 0.8 and the clothes from -2.1 to -0.5, so this point lies on
    // the body below the clothes.
    expectColor(pixelAt(-1.2f, -2.5f), skin, "the heroine's body (the saved body 1)");
    expectColor(pixelAt(-1.2f, -1.3f), rose, "her clothes (the saved clothes 1)");
    expectColor(pixelAt(-1.2f, 0.4f), hairBrown, "her hair");
    expectColor(pixelAt(-0.9f, -0.1f), gold, "her necklace");
    // The clothes end at -0.5 and the hair begins at 0, so at -0.35 only the body is left to see.
    expectColor(pixelAt(-1.2f, -0.35f), skin, "the body between clothes and necklace");
    expectColor(pixelAt(1.2f, -2), plum, "the other person's figure");
    expectColor(pixelAt(1.2f, 0.2f), gold, "the other person's happy face");
    // The figures end at x = -0.6 and begin at 0.6, which leaves the background free at 0.
    expectColor(pixelAt(0, -1), teal, "the background between the two");

    // At the other end the view covers the background's x from 1 to 6, all sand, so the same pixel
    // must change colour.
    mover.setBGOffset(1);
    engine.runFrame();
    expectColor(pixelAt(0, 4), sand, "the background, panned to its right edge");
}

} // namespace
} // namespace amorelle
