#include "platform/Sprite.h"

#include "platform/FileIO.h"
#include "platform/SoftwareRenderer.h"
#include "support/TempDataDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace amorelle {
namespace {

// A character layer as the artists ship it: a small drawing on a canvas as big as the whole figure.
TEST(TextureTest, DecodedPictureKeepsOnlyThePixelsInsideItsEmptyMargins) {
    testing::TempDataDir dir;
    SDL_Surface* layer = SDL_CreateRGBSurfaceWithFormat(0, 600, 1300, 32, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect face{219, 186, 162, 133};
    SDL_FillRect(layer, &face, SDL_MapRGBA(layer->format, 0xE0, 0x52, 0x7A, 0x80));
    const std::filesystem::path file = dir.path() / "face.png";
    ASSERT_EQ(IMG_SavePNG(layer, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(layer);

    auto texture = Texture::decode(readWholeFile(file).value(), "face");
    ASSERT_TRUE(texture) << texture.error();
    const Texture& face0 = **texture;
    EXPECT_EQ(face0.width(), 600);
    EXPECT_EQ(face0.height(), 1300);
    EXPECT_EQ(face0.surface()->w, face.w);
    EXPECT_EQ(face0.surface()->h, face.h);
    EXPECT_EQ(face0.keptLeft(), face.x);
    EXPECT_EQ(face0.keptTop(), face.y);
}

TEST(TextureTest, DecodedPictureWithoutTransparencyKeepsThreeBytesAPixel) {
    testing::TempDataDir dir;
    SDL_Surface* background = SDL_CreateRGBSurfaceWithFormat(0, 220, 179, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(background, nullptr, SDL_MapRGB(background->format, 0x6E, 0x8F, 0xB0));
    const std::filesystem::path file = dir.path() / "street.png";
    ASSERT_EQ(IMG_SavePNG(background, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(background);

    auto texture = Texture::decode(readWholeFile(file).value(), "street");
    ASSERT_TRUE(texture) << texture.error();
    EXPECT_EQ((*texture)->width(), 220);
    EXPECT_EQ((*texture)->height(), 179);
    EXPECT_EQ((*texture)->surface()->format->BytesPerPixel, 3);
}

// An RGB picture may still name one colour transparent; that picture is not opaque.
TEST(TextureTest, ColourKeyedPictureStaysTransparentWhereItsKeyIs) {
    const auto file = std::filesystem::path(AMORELLE_FIXTURES_DIR) / "platform/keyed_green.png";
    auto texture = Texture::decode(readWholeFile(file).value(), "keyed");
    ASSERT_TRUE(texture) << texture.error();
    SoftwareRenderer renderer(4, 2);
    SDL_FillRect(renderer.target(), nullptr, SDL_MapRGB(renderer.target()->format, 255, 0, 0));
    renderer.drawSprite(*Sprite::whole(*texture), {0, 0, 4, 2}, {1, 1, 1, 1});
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(renderer.readPixel(x, y), (x + y) % 2 ? blue : red) << x << ", " << y;
}

TEST(TextureTest, OpaquePictureAndPictureOfNothingKeepTheirPixels) {
    // In a layout without alpha a zero pixel is black, not empty.
    SDL_Surface* black = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGB888);
    auto opaque = Texture::fromSurface(black, "night");
    EXPECT_EQ(opaque->surface()->w, 40);
    EXPECT_EQ(opaque->surface()->h, 30);

    auto nothing =
        Texture::fromSurface(SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGBA32), "blank");
    EXPECT_EQ(nothing->width(), 40);
    EXPECT_EQ(nothing->height(), 30);
    EXPECT_EQ(nothing->surface()->w * nothing->surface()->h, 1);
}

} // namespace
} // namespace amorelle
