/*
 * Checks how a texture stores a picture and when its pixels arrive. One group builds small
 * pictures in memory or on disk and looks at what is kept: the reported size stays that of the
 * whole picture, while the surface may hold only the part that is not empty. The other group
 * decodes on demand: the size is known at once, the first draw or request sends the work to a
 * pool, and the pixels appear after the main thread's queue has been drained.
 */
#include "platform/Sprite.h"

#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/MainThreadQueue.h"
#include "platform/SoftwareRenderer.h"
#include "platform/WorkerPool.h"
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
    // Half alpha is enough for a pixel to count as drawn; trimming removes only the empty ones
    // around it.
    SDL_FillRect(layer, &face, SDL_MapRGBA(layer->format, 0xE0, 0x52, 0x7A, 0x80));
    const std::filesystem::path file = dir.path() / "face.png";
    ASSERT_EQ(IMG_SavePNG(layer, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(layer);

    auto texture = Texture::decode(readWholeFile(file).value(), "face");
    ASSERT_TRUE(texture) << texture.error();
    const Texture& face0 = **texture;
    // Layout goes by the full 600 x 1300 canvas, while the surface holds only 162 x 133 pixels;
    // keptLeft and keptTop say where on the canvas they belong.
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
    // The target starts red, so a keyed pixel shows as red left untouched. The keyed pixels are
    // those where x + y is even, and the others are blue.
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
    // A picture with nothing in it still needs a surface, so trimming stops at one pixel while the
    // reported size stays 40 x 30.
    EXPECT_EQ(nothing->surface()->w * nothing->surface()->h, 1);
}

// A 600 x 1300 layer with a face-sized patch, as PNG bytes.
std::string faceLayerPng() {
    SDL_Surface* layer = SDL_CreateRGBSurfaceWithFormat(0, 600, 1300, 32, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect face{219, 186, 162, 133};
    SDL_FillRect(layer, &face, SDL_MapRGBA(layer->format, 0, 0, 0xFF, 0xFF));
    std::string bytes(1 << 20, '\0');
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 0 keeps the stream open after saving, because its position is needed next: it is the
    // number of bytes written, to which the 1 MiB buffer is cut.
    IMG_SavePNG_RW(layer, out, 0);
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(layer);
    return bytes;
}

// Holds what decoding on demand needs. Members are destroyed in reverse order, so the worker pool
// goes before the queue declared ahead of it.
struct Decoding {
    MainThreadQueue queue;
    WorkerPool pool{2};
    std::shared_ptr<PictureDecoding> decoding = std::make_shared<PictureDecoding>(pool, queue);

    // Waits for the workers, then runs what they queued on this thread, which is the step that
    // hands the pixels to the texture. A failed ASSERT leaves only this function, not the calling
    // test.
    void settle() {
        ASSERT_TRUE(queue.waitForOutstandingWork(std::chrono::seconds(10)));
        queue.drain();
    }
};

TEST(TextureTest, PictureDecodedWhenWantedHasItsSizeAtOnceAndItsPixelsOnceDrawn) {
    Decoding decoding;
    auto texture = Texture::decodeWhenWanted(faceLayerPng(), "face", decoding.decoding);
    ASSERT_TRUE(texture) << texture.error();
    const auto sprite = Sprite::whole(*texture);
    EXPECT_EQ(sprite->pixelSize(), (Vec2{600, 1300}));
    EXPECT_EQ((*texture)->surface(), nullptr);
    EXPECT_EQ(decoding.queue.outstandingWork(), 0) << "nothing is decoded before it is wanted";

    // The first frame that draws it shows nothing and does not wait; a later one shows the face.
    SoftwareRenderer renderer(60, 130);
    SDL_FillRect(renderer.target(), nullptr, SDL_MapRGB(renderer.target()->format, 255, 0, 0));
    // The layer is drawn at a tenth of its size, so the face covers about columns 22 to 38 and
    // rows 19 to 32, and the probe at (25, 25) lies inside it.
    const Rect whole{0, 0, 60, 130};
    // Drawing is what asks for the pixels here; nothing else in the test requests them.
    renderer.drawSprite(*sprite, whole, {1, 1, 1, 1});
    EXPECT_EQ(renderer.readPixel(25, 25), (Color{1, 0, 0, 1}));
    decoding.settle();
    ASSERT_NE((*texture)->surface(), nullptr);
    EXPECT_EQ((*texture)->surface()->w, 162);
    EXPECT_EQ((*texture)->keptLeft(), 219);
    EXPECT_EQ((*texture)->keptTop(), 186);
    renderer.drawSprite(*sprite, whole, {1, 1, 1, 1});
    EXPECT_EQ(renderer.readPixel(25, 25), (Color{0, 0, 1, 1}));
}

// A scene's built-in pictures are decoded on the engine's threads: building it never waits for them,
// and the next frame has them. Without an engine there is nobody to hand them over, so they decode at once.
TEST(TextureTest, BuiltInPictureArrivesFromTheEnginesThreadsByTheNextFrame) {
    {
        Engine engine;
        auto sprite = Sprite::loadBuiltIn("check/orb.png");
        ASSERT_TRUE(sprite) << sprite.error();
        const Texture& orb = *(*sprite)->texture();
        EXPECT_GT(orb.width(), 0) << "its size at once";
        EXPECT_EQ(orb.surface(), nullptr) << "its pixels through the main thread's queue";
        // One frame must be enough, with no explicit wait in the test. The block then ends the
        // engine, so the second load runs without one.
        engine.runFrame();
        EXPECT_NE(orb.surface(), nullptr);
    }
    auto sprite = Sprite::loadBuiltIn("check/orb.png");
    ASSERT_TRUE(sprite) << sprite.error();
    EXPECT_NE((*sprite)->texture()->surface(), nullptr);
}

TEST(TextureTest, PictureWantedThatCannotBeDecodedStaysEmptyAndIsNotAskedForAgain) {
    Decoding decoding;
    std::string broken = faceLayerPng();
    // A PNG's size stands in its header at the front, so half the file still gives the size but
    // not the whole picture.
    broken.resize(broken.size() / 2);
    auto texture = Texture::decodeWhenWanted(broken, "broken", decoding.decoding);
    ASSERT_TRUE(texture) << "the header alone gives the size";
    (*texture)->wantPixels();
    decoding.settle();
    EXPECT_EQ((*texture)->surface(), nullptr);
    (*texture)->wantPixels();
    // The second request must queue nothing, or a broken picture would be decoded again each time
    // it was drawn.
    EXPECT_EQ(decoding.queue.outstandingWork(), 0);
}

TEST(TextureTest, PictureOutlivingItsDecodingIsNeverDecodedAndBytesThatAreNoPngAreDecodedAtOnce) {
    auto decoding = std::make_unique<Decoding>();
    auto texture = Texture::decodeWhenWanted(faceLayerPng(), "face", decoding->decoding);
    ASSERT_TRUE(texture);
    // The texture now outlives the queue and the pool. Asking for its pixels must neither reach
    // them nor decode on the spot, so the surface stays null.
    decoding.reset();
    (*texture)->wantPixels();
    EXPECT_EQ((*texture)->surface(), nullptr);

    // Decoded at once, so its fault shows at once.
    Decoding other;
    // Without a PNG header there is no size to promise, so the failure comes back from the call
    // itself instead of as a texture that stays empty.
    EXPECT_FALSE(Texture::decodeWhenWanted("not a picture", "nothing", other.decoding));
}

} // namespace
} // namespace amorelle
