/*
 * Runs a one-image scene once per language and checks which of two pictures is shown: index 0
 * keeps the scene's own, index 1 swaps in the English one. The language is chosen before the first
 * frame, because a later change must have no effect.
 */
#include "content/LocalizedImage.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

std::shared_ptr<Sprite> picture(const char* name) {
    return std::make_shared<Sprite>(nullptr, Rect{}, Vec2{0.5f, 0.5f}, Sprite::defaultPixelsPerUnit, name);
}

struct LanguageCase {
    int languageIndex;
    const char* shown;
};

class LocalizedImageTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    // The language choice is global to the process, so it is dropped here or it would leak into
    // the next test.
    void TearDown() override { Localization::installed.reset(); }
};

TEST_P(LocalizedImageTest, EnglishPictureReplacesTheSceneOneOnlyOutsideRussian) {
    Localization::instance().setSelectedIndex(GetParam().languageIndex);
    Engine engine;
    GameObject& object = engine.createObject("banner");
    Image& image = object.addComponent<Image>();
    image.sprite = picture("banner_ru");
    object.addComponent<LocalizedImage>()._EN_IMG = picture("banner_en");
    engine.runFrame();
    EXPECT_EQ(image.sprite->name(), GetParam().shown);

    // A later change of language leaves the picture as it is.
    Localization::instance().setSelectedIndex(1 - GetParam().languageIndex);
    // The index was flipped above (1 - 0 = 1, 1 - 1 = 0); two frames give the component a chance
    // to react, and it must not.
    engine.runFrames(2);
    EXPECT_EQ(image.sprite->name(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Languages, LocalizedImageTest,
                         ::testing::Values(LanguageCase{0, "banner_ru"}, LanguageCase{1, "banner_en"}));

} // namespace
} // namespace amorelle
