#include "PicturePreparation.h"

#include "support/TempDataDir.h"

#include "platform/FileIO.h"
#include "platform/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace amorelle::tool {
namespace {

// A picture drawn by code and saved as PNG bytes, as an artist's file would be.
std::string pngOf(int width, int height, Uint32 format, const std::function<void(SDL_Surface*)>& paint) {
    testing::TempDataDir dir;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    SDL_FillRect(surface, nullptr, 0);
    paint(surface);
    const auto file = dir.path() / "picture.png";
    EXPECT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    return readWholeFile(file).value();
}

void fill(SDL_Surface* surface, SDL_Rect rect, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    SDL_FillRect(surface, &rect, SDL_MapRGBA(surface->format, r, g, b, a));
}

// The pixel of the whole picture at (x, y) as a texture holds it: outside the kept box, empty.
Uint32 pixelAt(const Texture& texture, int x, int y) {
    const int keptX = x - texture.keptLeft(), keptY = y - texture.keptTop();
    const SDL_Surface* kept = texture.surface();
    if (keptX < 0 || keptY < 0 || keptX >= kept->w || keptY >= kept->h) return 0;
    const int bytes = kept->format->BytesPerPixel;
    Uint32 pixel = 0;
    std::memcpy(&pixel, static_cast<const Uint8*>(kept->pixels) + keptY * kept->pitch + keptX * bytes, bytes);
    return bytes == 4 ? pixel : pixel | 0xff000000u;
}

struct PreparationCase {
    const char* name;
    std::function<std::string()> source;
    // Shipped as other bytes than the source's.
    bool rewritten;
};

class PreparedPicture : public ::testing::TestWithParam<PreparationCase> {};

// However the tool ships a picture, the game sees the same whole picture, pixel for pixel.
TEST_P(PreparedPicture, DrawsExactlyAsTheSource) {
    const std::string source = GetParam().source();
    Result<std::string> prepared = preparePicture(source, "picture.png");
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    EXPECT_EQ(*prepared != source, GetParam().rewritten);
    EXPECT_EQ(preparePicture(*prepared, "picture.png").value(), *prepared)
        << "preparing twice changes nothing more";

    const auto original = Texture::decode(source, "source");
    const auto shipped = Texture::decode(*prepared, "shipped");
    ASSERT_TRUE(original.ok() && shipped.ok());
    const Texture& a = **original;
    const Texture& b = **shipped;
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    EXPECT_EQ(a.keptLeft(), b.keptLeft());
    EXPECT_EQ(a.keptTop(), b.keptTop());
    EXPECT_EQ(a.surface()->w, b.surface()->w);
    EXPECT_EQ(a.surface()->h, b.surface()->h);
    // A rewritten file holds only the kept box, so that is all the game decodes.
    if (GetParam().rewritten) {
        SDL_RWops* stream = SDL_RWFromConstMem(prepared->data(), static_cast<int>(prepared->size()));
        SDL_Surface* stored = IMG_Load_RW(stream, 1);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->w, a.surface()->w);
        EXPECT_EQ(stored->h, a.surface()->h);
        SDL_FreeSurface(stored);
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(pixelAt(a, x, y), pixelAt(b, x, y)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PreparedPicture,
    ::testing::Values(PreparationCase{"FaceOnATallCanvas",
                                      [] {
                                          return pngOf(60, 130, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface* s) {
                                              fill(s, {21, 9, 17, 14}, 230, 180, 160, 255);
                                              fill(s, {25, 12, 3, 2}, 10, 10, 40, 128);
                                          });
                                      },
                                      true},
                      PreparationCase{"HalfTransparentEdgesAreKept",
                                      [] {
                                          return pngOf(40, 40, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface* s) {
                                              fill(s, {0, 39, 1, 1}, 0, 0, 0, 1);
                                              fill(s, {39, 5, 1, 1}, 255, 255, 255, 20);
                                          });
                                      },
                                      true},
                      PreparationCase{"NoMarginsStayAsTheyAre",
                                      [] {
                                          return pngOf(20, 10, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface* s) {
                                              fill(s, {0, 0, 1, 1}, 1, 2, 3, 255);
                                              fill(s, {19, 9, 1, 1}, 1, 2, 3, 255);
                                          });
                                      },
                                      false},
                      PreparationCase{"SmallOpaquePictureStaysAsItIs",
                                      [] {
                                          return pngOf(30, 20, SDL_PIXELFORMAT_RGB888, [](SDL_Surface* s) {
                                              fill(s, {5, 5, 4, 4}, 200, 100, 50, 255);
                                          });
                                      },
                                      false},
                      // Stored again without row filters, which decodes faster, for about the same size.
                      PreparationCase{"BigOpaqueBackgroundIsStoredToDecodeFast",
                                      [] {
                                          return pngOf(400, 300, SDL_PIXELFORMAT_RGB888, [](SDL_Surface* s) {
                                              for (int y = 0; y < 300; y += 20)
                                                  fill(s, {0, y, 400, 10}, static_cast<Uint8>(y / 2), 120,
                                                       static_cast<Uint8>(255 - y / 2), 255);
                                              fill(s, {37, 41, 90, 70}, 250, 240, 10, 255);
                                          });
                                      },
                                      true},
                      // A picture whose rows filters shrink a lot (a smooth gradient) keeps its filters.
                      PreparationCase{"OpaqueGradientKeepsItsFilters",
                                      [] {
                                          return pngOf(400, 300, SDL_PIXELFORMAT_RGB888, [](SDL_Surface* s) {
                                              for (int y = 0; y < 300; ++y)
                                                  for (int x = 0; x < 400; ++x)
                                                      fill(s, {x, y, 1, 1}, static_cast<Uint8>(x * 7 + y),
                                                           static_cast<Uint8>(x ^ y),
                                                           static_cast<Uint8>(x * 3 + y * 5), 255);
                                          });
                                      },
                                      false},
                      PreparationCase{
                          "EmptyPictureKeepsOnePixel",
                          [] { return pngOf(50, 70, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface*) {}); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreparedPicture, BytesThatAreNoPictureAreRefused) {
    const std::string torn = pngOf(60, 130, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface* s) {
                                 fill(s, {21, 9, 17, 14}, 230, 180, 160, 255);
                             }).substr(0, 60);
    EXPECT_FALSE(preparePicture(torn, "torn.png").ok());
    EXPECT_EQ(preparePicture("not a png", "notes.jpg").value(), "not a png") << "only PNGs are looked into";
}

// A box that does not fit the picture (a damaged or hand-made file) is not trusted: the picture is
// scanned as any other.
TEST(PreparedPicture, BoxThatDoesNotFitIsIgnored) {
    const std::string source = pngOf(60, 130, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface* s) {
        fill(s, {21, 9, 17, 14}, 230, 180, 160, 255);
    });
    std::string prepared = preparePicture(source, "face.png").value();
    const size_t box = prepared.find("amTr") + 4;
    prepared[box + 3] = 10; // the whole picture 10 pixels wide: narrower than the kept 17
    const auto texture = Texture::decode(prepared, "face");
    ASSERT_TRUE(texture.ok());
    EXPECT_EQ((*texture)->width(), 17);
    EXPECT_EQ((*texture)->keptLeft(), 0);
}

} // namespace
} // namespace amorelle::tool
