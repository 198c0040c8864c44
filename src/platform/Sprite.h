#pragma once

#include "platform/Math.h"
#include "server/wire/Result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace amorelle {

class MainThreadQueue;
class PictureDecoding;
class WorkerPool;

// A decoded picture in memory, shared by every sprite cut from it. Only the pixels inside the
// picture's empty margins are kept: a character's face or hair layer is drawn on a canvas as big as
// the whole figure, and most of that canvas is nothing. Sizes and regions still speak of the whole
// picture; a pixel outside the kept box is fully transparent black.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    // Decodes PNG or JPEG bytes (SDL2_image) into 32-bit RGBA, or 24-bit RGB for a picture without
    // transparency.
    static Result<std::shared_ptr<Texture>> decode(std::string_view encodedBytes, std::string name);
    // Takes ownership of a surface already in memory (pictures drawn by code, tests).
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* surface, std::string name);
    // A PNG kept encoded until it is first wanted (wantPixels), then decoded on a thread of the
    // decoding's: a heroine's wardrobe or a person's faces mostly never show in one playing. The size
    // comes from the PNG's header, so layout does not wait. Bytes that are not a PNG are decoded at once.
    static Result<std::shared_ptr<Texture>> decodeWhenWanted(std::string encodedBytes, std::string name,
                                                             std::shared_ptr<PictureDecoding> decoding);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The whole picture's size.
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    // The kept pixels, whose top-left corner sits at (keptLeft, keptTop) of the whole picture; none
    // while a picture decoded when wanted is still encoded (or could not be decoded). Main thread.
    SDL_Surface* surface() const { return surface_; }
    // Main thread: a picture still encoded starts decoding, once; the pixels arrive through the main
    // thread's queue a frame or so later. Anything else is already there.
    void wantPixels() const;
    int keptLeft() const { return keptLeft_; }
    int keptTop() const { return keptTop_; }

    // What an accelerated renderer made of the kept pixels on the GPU: uploaded once, dropped with the
    // picture.
    class Uploaded {
    public:
        virtual ~Uploaded() = default;
    };
    Uploaded* uploaded() const { return uploaded_.get(); }
    void keepUploaded(std::unique_ptr<Uploaded> copy) const { uploaded_ = std::move(copy); }

private:
    friend class PictureDecoding;
    struct Encoded {
        std::shared_ptr<const std::string> bytes;
        std::weak_ptr<PictureDecoding> decoding;
        bool asked = false;
    };
    Texture(SDL_Surface* surface, int width, int height, int keptLeft, int keptTop, std::string name)
        : surface_(surface), width_(width), height_(height), keptLeft_(keptLeft), keptTop_(keptTop),
          name_(std::move(name)) {}
    SDL_Surface* surface_;
    int width_, height_;
    int keptLeft_, keptTop_;
    std::string name_;
    mutable std::unique_ptr<Uploaded> uploaded_;
    mutable std::optional<Encoded> encoded_;
};

// Decodes pictures wanted while the game runs on a pool's threads, each handed back on the main thread.
// Every decode out holds a ticket of the queue, so headless runs see the pixels as a played run would.
class PictureDecoding {
public:
    PictureDecoding(WorkerPool& pool, MainThreadQueue& queue) : pool_(pool), queue_(queue) {}

private:
    friend class Texture;
    void decode(const Texture& texture);

    WorkerPool& pool_;
    MainThreadQueue& queue_;
};

// A region of a texture with a pivot; in the world it measures pixels / pixelsPerUnit.
class Sprite {
public:
    static constexpr float defaultPixelsPerUnit = 100;

    Sprite(std::shared_ptr<Texture> texture, Rect region, Vec2 pivot, float pixelsPerUnit, std::string name);
    // The whole picture, pivot in its centre.
    static Result<std::shared_ptr<Sprite>> decode(std::string_view encodedBytes, std::string name);
    static std::shared_ptr<Sprite> whole(std::shared_ptr<Texture> texture);
    // A built-in picture by its path below the assets folder ("check/orb.png"). Its size is there at
    // once; a PNG's pixels follow from a worker a frame or so later while an engine runs.
    static Result<std::shared_ptr<Sprite>> loadBuiltIn(std::string_view relativePath);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // In texture pixels, y down from the top-left as the picture is stored.
    Rect region() const { return region_; }
    // 0..1 within the region, y up (0.5, 0.5 is the centre, 0.5, 0 the bottom middle).
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vec2 pixelSize() const { return {region_.width, region_.height}; }
    Vec2 worldSize() const { return {region_.width / pixelsPerUnit_, region_.height / pixelsPerUnit_}; }
    const std::string& name() const { return name_; }

private:
    std::shared_ptr<Texture> texture_;
    Rect region_;
    Vec2 pivot_;
    float pixelsPerUnit_;
    std::string name_;
};

} // namespace amorelle
