/*
 * Checks that preparing a PNG for shipping may change its bytes but not the picture the game draws
 * from it. Pictures are painted in code, saved as PNG bytes and passed through preparePicture;
 * source and result are then decoded and compared pixel by pixel. A prepared file can carry two
 * extras: a box telling where the kept part lies in the whole picture, and a table of bands for
 * decoding a big background in pieces. Later tests damage each of these inside the bytes and
 * expect the decoder to do without it.
 */
#include "PicturePreparation.h"

#include "support/TempDataDir.h"

#include "platform/FileIO.h"
#include "platform/PictureBands.h"
#include "platform/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

namespace amorelle::tool {
namespace {

// A picture drawn by code and saved as PNG bytes, as an artist's file would be.
std::string pngOf(int width, int height, Uint32 format, const std::function<void(SDL_Surface*)>& paint) {
    testing::TempDataDir dir;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    // Zero is a fully transparent pixel in RGBA32 and black in RGB888, so whatever paint leaves
    // alone is an empty margin in the first format and solid picture in the second.
    SDL_FillRect(surface, nullptr, 0);
    paint(surface);
    const auto file = dir.path() / "picture.png";
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return a string.
    EXPECT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    return readWholeFile(file).value();
}

void fill(SDL_Surface* surface, SDL_Rect rect, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    // SDL_FillRect stores the colour without blending, so a half-transparent rectangle painted
    // over an opaque one replaces it. RGB888 has no alpha, and there the last argument has no
    // effect.
    SDL_FillRect(surface, &rect, SDL_MapRGBA(surface->format, r, g, b, a));
}

// The pixel of the whole picture at (x, y) as a texture holds it: outside the kept box, empty.
Uint32 pixelAt(const Texture& texture, int x, int y) {
    // With a kept box at (21, 9), the whole picture's (25, 12) is (4, 3) in the surface, while
    // column 20 gives -1 and counts as empty.
    const int keptX = x - texture.keptLeft(), keptY = y - texture.keptTop();
    const SDL_Surface* kept = texture.surface();
    if (keptX < 0 || keptY < 0 || keptX >= kept->w || keptY >= kept->h) return 0;
    const int bytes = kept->format->BytesPerPixel;
    Uint32 pixel = 0;
    // Rows are found by the pitch, which may be more than the width times the pixel size. Only the
    // pixel's own bytes are copied, so the rest of the number stays zero.
    std::memcpy(&pixel, static_cast<const Uint8*>(kept->pixels) + keptY * kept->pitch + keptX * bytes, bytes);
    // Pixels of fewer than four bytes get full alpha, so solid black does not equal the 0 returned
    // outside the box.
    return bytes == 4 ? pixel : pixel | 0xff000000u;
}

struct PreparationCase {
    // Becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits
    // and underscores.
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
    // The box read from a rewritten file has to match the one found in the untouched source.
    EXPECT_EQ(a.keptLeft(), b.keptLeft());
    EXPECT_EQ(a.keptTop(), b.keptTop());
    EXPECT_EQ(a.surface()->w, b.surface()->w);
    EXPECT_EQ(a.surface()->h, b.surface()->h);
    // A rewritten file holds only the kept box, so that is all the game decodes.
    if (GetParam().rewritten) {
        // The stream reads the string's bytes where they lie, so prepared must live until the load
        // is done; the 1 makes IMG_Load_RW close the stream. SDL_image does not apply the box, so
        // it shows the size really stored.
        SDL_RWops* stream = SDL_RWFromConstMem(prepared->data(), static_cast<int>(prepared->size()));
        SDL_Surface* stored = IMG_Load_RW(stream, 1);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->w, a.surface()->w);
        EXPECT_EQ(stored->h, a.surface()->h);
        SDL_FreeSurface(stored);
    }
    // Goes over the whole picture, margins included. The assertion is fatal so that a wrong
    // picture reports its first bad pixel and not thousands.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(pixelAt(a, x, y), pixelAt(b, x, y)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PreparedPicture,
    ::testing::Values(PreparationCase{"FaceOnATallCanvas",
                                      [] {
                                          return pngOf(60, 130, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface* s) {
                                              // Covers columns 21 to 37 and rows 9 to 22, so the
                                              // 60 by 130 picture is cut to 17 by 14. The patch
                                              // painted next lies inside and does not change the
                                              // box.
                                              fill(s, {21, 9, 17, 14}, 230, 180, 160, 255);
                                              fill(s, {25, 12, 3, 2}, 10, 10, 40, 128);
                                          });
                                      },
                                      true},
                      PreparationCase{"HalfTransparentEdgesAreKept",
                                      [] {
                                          return pngOf(40, 40, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface* s) {
                                              // The two faint pixels span columns 0 to 39 and rows
                                              // 5 to 39, so only the top five rows can go. Even an
                                              // alpha of 1 counts as something to keep.
                                              fill(s, {0, 39, 1, 1}, 0, 0, 0, 1);
                                              fill(s, {39, 5, 1, 1}, 255, 255, 255, 20);
                                          });
                                      },
                                      true},
                      PreparationCase{"NoMarginsStayAsTheyAre",
                                      [] {
                                          return pngOf(20, 10, SDL_PIXELFORMAT_RGBA32, [](SDL_Surface* s) {
                                              // Two opposite corners are enough to stretch the box
                                              // over the whole 20 by 10 picture, which leaves
                                              // nothing to cut.
                                              fill(s, {0, 0, 1, 1}, 1, 2, 3, 255);
                                              fill(s, {19, 9, 1, 1}, 1, 2, 3, 255);
                                          });
                                      },
                                      false},
                      PreparationCase{"SmallOpaquePictureStaysAsItIs",
                                      [] {
                                          return pngOf(30, 20, SDL_PIXELFORMAT_RGB888, [](SDL_Surface* s) {
                                              // The black around this square is solid, not empty,
                                              // so it is no margin.
                                              fill(s, {5, 5, 4, 4}, 200, 100, 50, 255);
                                          });
                                      },
                                      false},
                      // Stored again without row filters, which decodes faster, for about the same size.
                      PreparationCase{"BigOpaqueBackgroundIsStoredToDecodeFast",
                                      [] {
                                          return pngOf(400, 300, SDL_PIXELFORMAT_RGB888, [](SDL_Surface* s) {
                                              // Flat stripes make neighbouring rows repeat, which
                                              // packs well without filters. y / 2 runs from 0 to
                                              // 140, so both colours stay within a byte.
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
                                              // Red climbs by 7 and blue by 3 with each column,
                                              // wrapping at 256, so differences between neighbours
                                              // are steady where the bytes themselves keep
                                              // changing.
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

// A plain TEST can share the name with the parameterised suite, because that one is registered as
// Pictures/PreparedPicture.
TEST(PreparedPicture, BytesThatAreNoPictureAreRefused) {
    // The PNG signature and size header take 33 bytes, so the first 60 still begin as a proper PNG
    // and the damage shows only further on.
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
    // The box's data starts right after the four letters of its chunk type. Its first number is
    // the whole width with the highest byte first, so 60 is stored as 0, 0, 0, 60 and offset 3 is
    // the byte to change.
    const size_t box = prepared.find("amTr") + 4;
    prepared[box + 3] = 10; // the whole picture 10 pixels wide: narrower than the kept 17
    const auto texture = Texture::decode(prepared, "face");
    ASSERT_TRUE(texture.ok());
    // The face fills the stored 17 by 14 picture, so with the box set aside that is the whole
    // picture and has no margin.
    EXPECT_EQ((*texture)->width(), 17);
    EXPECT_EQ((*texture)->keptLeft(), 0);
}

// A background of the size the stage shows, with something in every band.
std::string background() {
    return pngOf(640, 900, SDL_PIXELFORMAT_RGB888, [](SDL_Surface* s) {
        for (int y = 0; y < 900; y += 30)
            fill(s, {0, y, 640, 12}, static_cast<Uint8>(y / 4), 90, static_cast<Uint8>(255 - y / 4), 255);
        fill(s, {100, 100, 300, 700}, 250, 240, 10, 255);
    });
}

bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    // Compares row by row and only the bytes of the pixels, since a row's padding up to the pitch
    // is not part of the picture and may differ.
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<size_t>(a->w) * a->format->BytesPerPixel) != 0)
            return false;
    return true;
}

// A background comes in bands the game inflates side by side, and stays a PNG any decoder reads to the
// same pixels.
TEST(PreparedPicture, BigBackgroundIsWrittenInBandsDecodedSideBySide) {
    const std::string prepared = preparePicture(background(), "street.png").value();
    const std::optional<PictureBands> bands = PictureBands::readFrom(prepared);
    ASSERT_TRUE(bands.has_value());
    // 900 rows give seven bands, because 7 * 128 is 896 and an eighth would not fit.
    EXPECT_EQ(bands->bands.size(), 7u) << "a band of at least 128 rows each";
    // One picture is put together from the bands, the other by SDL_image, which reads the file as
    // an ordinary PNG.
    SDL_Surface* ours = decodeBands(*bands, 3);
    SDL_Surface* theirs =
        IMG_Load_RW(SDL_RWFromConstMem(prepared.data(), static_cast<int>(prepared.size())), 1);
    // Fatal, because samePixels reads both surfaces without checking for null.
    ASSERT_TRUE(ours && theirs) << IMG_GetError();
    EXPECT_TRUE(samePixels(ours, theirs));
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
}

struct BandDamage {
    const char* name;
    // Changes the band table's numbers: the count, then each band's first row and offset.
    std::function<void(std::vector<uint32_t>& table)> damage;
};

class DamagedBands : public ::testing::TestWithParam<BandDamage> {};

// A band table that does not fit its picture (a damaged or hand-made file) is not trusted: the picture
// decodes the usual way, to the same pixels.
TEST_P(DamagedBands, PictureStillDecodesTheUsualWay) {
    const std::string source = background();
    std::string prepared = preparePicture(source, "street.png").value();
    // A PNG chunk is a four-byte length, a four-byte type, the data and a four-byte checksum.
    // Stepping back 4 from the type gives the chunk's start, so the data is at chunk + 8.
    const size_t chunk = prepared.find(PictureBands::chunkType) - 4;
    auto number = [&](size_t at) {
        uint32_t value = 0;
        // The highest byte comes first. The cast to unsigned char keeps a byte such as 0x80 from
        // spreading its sign over the higher bits.
        for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(prepared[at + i]);
        return value;
    };
    const uint32_t length = number(chunk);
    // Four bytes a number: the count and two numbers for each of the seven bands make 15.
    std::vector<uint32_t> table(length / 4);
    auto write = [&](size_t at, uint32_t value) {
        // The reverse of number: the shift goes 24, 16, 8, 0, so 15 is written as 0, 0, 0, 15. The
        // string keeps its length, so chunk stays right.
        for (int i = 0; i < 4; ++i) prepared[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    for (size_t i = 0; i < table.size(); ++i) table[i] = number(chunk + 8 + 4 * i);
    GetParam().damage(table);
    // The table goes back before the checksum is taken, which covers the chunk's type and data but
    // not its length field: length + 4 bytes from chunk + 4.
    for (size_t i = 0; i < table.size(); ++i) write(chunk + 8 + 4 * i, table[i]);
    // With its checksum right, so only the table's sense is in question.
    write(chunk + 8 + length,
          static_cast<uint32_t>(
              crc32(0, reinterpret_cast<const Bytef*>(prepared.data() + chunk + 4), length + 4)));

    const auto original = Texture::decode(source, "source");
    const auto shipped = Texture::decode(prepared, "shipped");
    ASSERT_TRUE(original.ok() && shipped.ok()) << (shipped.ok() ? "" : shipped.error());
    EXPECT_TRUE(samePixels((*original)->surface(), (*shipped)->surface()));
}

// In the table t[0] is the count, t[3] and t[4] are the second band's first row and offset, and
// t[6] is the third band's offset. Each case breaks one number and leaves the others as they were
// written.
INSTANTIATE_TEST_SUITE_P(
    Tables, DamagedBands,
    ::testing::Values(BandDamage{"NoBands", [](std::vector<uint32_t>& t) { t[0] = 0; }},
                      BandDamage{"MoreBandsThanListed", [](std::vector<uint32_t>& t) { t[0] += 1; }},
                      BandDamage{"BandsOutOfOrder", [](std::vector<uint32_t>& t) { t[3] = 0; }},
                      BandDamage{"OffsetPastTheStream", [](std::vector<uint32_t>& t) { t[4] = 0x7fffffff; }},
                      BandDamage{"OffsetInsideABlock", [](std::vector<uint32_t>& t) { t[6] += 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle::tool
