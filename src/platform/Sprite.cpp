/*
 * Turns encoded picture bytes into textures and wraps them in sprites. Decoding trims a picture to
 * its non-empty part where it can, while the texture keeps the whole size and the part's offset.
 * It runs at once or in steps: decodeWhenWanted makes a texture with a size but no surface,
 * wantPixels asks for the decode, a pool job does it, and a function posted to the queue moves the
 * pixels into the waiting texture.
 */
#include "platform/Sprite.h"

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/PictureBands.h"
#include "platform/PictureBox.h"
#include "platform/WorkerPool.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace amorelle {

Result<std::shared_ptr<Texture>> Texture::decode(std::string_view encodedBytes, std::string name) {
    // A background written in bands decodes on several threads: one alone would take a frame's worth
    // of time several times over.
    if (const std::optional<PictureBands> bands = PictureBands::readFrom(encodedBytes))
        if (SDL_Surface* decoded = decodeBands(*bands, WorkerPool::defaultThreads()))
            return fromSurface(decoded, std::move(name));
    // Also reached when decodeBands gives null, so a failed band decode still gets an ordinary
    // try. IMG_Load_RW closes the stream itself, on failure too.
    SDL_RWops* stream = SDL_RWFromConstMem(encodedBytes.data(), static_cast<int>(encodedBytes.size()));
    SDL_Surface* decoded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!decoded) return Error{"cannot decode picture " + name + ": " + IMG_GetError()};
    // A colour key (an RGB picture's one transparent colour) becomes alpha in the conversion.
    const Uint32 format = decoded->format->format;
    SDL_Surface* usable = decoded;
    // An RGB24 picture without a colour key stays at three bytes a pixel, which the renderer draws
    // as opaque; the rest become RGBA32.
    if ((format != SDL_PIXELFORMAT_RGBA32 && format != SDL_PIXELFORMAT_RGB24) || SDL_HasColorKey(decoded)) {
        usable = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        if (!usable) return Error{"cannot convert picture " + name + ": " + SDL_GetError()};
    }
    // A picture the content tool already trimmed says where it sits; nothing is left to scan or copy.
    if (const std::optional<PictureBox> box = PictureBox::readFrom(encodedBytes);
        box && box->holds(usable->w, usable->h) && usable->format->BytesPerPixel == 4)
        return std::shared_ptr<Texture>(
            new Texture(usable, box->wholeWidth, box->wholeHeight, box->left, box->top, std::move(name)));
    return fromSurface(usable, std::move(name));
}

// Takes over the surface: the texture keeps it, or it is freed once its non-empty part is copied.
std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, std::string name) {
    const int width = surface->w, height = surface->h;
    const PixelBox box = nonEmptyBox(surface);
    if (box.width != width || box.height != height) {
        SDL_Surface* kept =
            SDL_CreateRGBSurfaceWithFormat(0, box.width, box.height, 32, surface->format->format);
        // Without room for the smaller copy the whole picture stays as it is.
        if (kept) {
            // For a box 40 wide at left 10, top 20, the first row copied is source row 20, from
            // byte 40 on, 160 bytes long. This counts four bytes a pixel, so a 24-bit surface has
            // to come out of nonEmptyBox at its full size.
            for (int y = 0; y < box.height; ++y)
                SDL_memcpy(static_cast<Uint8*>(kept->pixels) + y * kept->pitch,
                           static_cast<const Uint8*>(surface->pixels) + (box.top + y) * surface->pitch +
                               box.left * 4,
                           static_cast<size_t>(box.width) * 4);
            SDL_FreeSurface(surface);
            return std::shared_ptr<Texture>(
                new Texture(kept, width, height, box.left, box.top, std::move(name)));
        }
    }
    return std::shared_ptr<Texture>(new Texture(surface, width, height, 0, 0, std::move(name)));
}

Result<std::shared_ptr<Texture>> Texture::decodeWhenWanted(std::string encodedBytes, std::string name,
                                                           std::shared_ptr<PictureDecoding> decoding) {
    // Without a readable PNG size or a decoder the picture is decoded here and now, and an error
    // goes straight to the caller.
    const std::optional<PngSize> kept = PngSize::readFrom(encodedBytes);
    if (!kept || !decoding) return decode(encodedBytes, std::move(name));
    int width = kept->width, height = kept->height;
    if (const std::optional<PictureBox> box = PictureBox::readFrom(encodedBytes);
        box && box->holds(kept->width, kept->height)) {
        // A trimmed file's header gives only the kept part's size; the size announced here must be
        // the whole one, which the decoded texture is compared with later.
        width = box->wholeWidth;
        height = box->wholeHeight;
    }
    std::shared_ptr<Texture> texture(new Texture(nullptr, width, height, 0, 0, std::move(name)));
    texture->encoded_ =
        Encoded{std::make_shared<const std::string>(std::move(encodedBytes)), decoding, false};
    return texture;
}

void Texture::wantPixels() const {
    if (!encoded_ || encoded_->asked) return;
    // Set before the decoder is looked up, so a texture asks once at most; if the decoder is
    // already gone, its pixels never come.
    encoded_->asked = true;
    if (auto decoding = encoded_->decoding.lock()) decoding->decode(*this);
}

void PictureDecoding::decode(const Texture& texture) {
    auto ticket = std::make_shared<MainThreadQueue::Ticket>(queue_.beginWork());
    // The job shares the encoded bytes but holds the texture weakly, so a texture dropped
    // meanwhile is not kept alive and its result is discarded.
    pool_.run([&queue = queue_, ticket, bytes = texture.encoded_->bytes, name = texture.name(),
               wanted = std::weak_ptr<const Texture>(texture.weak_from_this())] {
        auto decoded = std::make_shared<Result<std::shared_ptr<Texture>>>(Texture::decode(*bytes, name));
        queue.post([decoded, wanted] {
            auto texture = std::const_pointer_cast<Texture>(wanted.lock());
            if (!texture) return;
            texture->encoded_.reset();
            if (!*decoded) {
                // Drawn as nothing from now on; asking again would only fail again.
                Log::warning(decoded->error());
                return;
            }
            Texture& pixels = ***decoded;
            // Sprite::whole may already have taken its region from the announced size, so pixels
            // of another size are refused and the surface stays null.
            if (pixels.width() != texture->width() || pixels.height() != texture->height()) {
                Log::warning("picture " + texture->name() + " decodes to another size than its header says");
                return;
            }
            // The null left behind keeps the temporary texture's destructor from freeing the
            // surface that has just moved.
            texture->surface_ = std::exchange(pixels.surface_, nullptr);
            texture->keptLeft_ = pixels.keptLeft_;
            texture->keptTop_ = pixels.keptTop_;
        });
        // Released only after the post, so the ticket is held until the result is in the queue.
        ticket->release();
    });
}

Texture::~Texture() {
    // A texture whose pixels never arrived has a null surface, which SDL_FreeSurface ignores.
    SDL_FreeSurface(surface_);
}

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect region, Vec2 pivot, float pixelsPerUnit,
               std::string name)
    : texture_(std::move(texture)), region_(region), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit),
      name_(std::move(name)) {}

Result<std::shared_ptr<Sprite>> Sprite::decode(std::string_view encodedBytes, std::string name) {
    auto texture = Texture::decode(encodedBytes, std::move(name));
    if (!texture) return Error{texture.error()};
    return whole(std::move(texture.value()));
}

std::shared_ptr<Sprite> Sprite::whole(std::shared_ptr<Texture> texture) {
    const Rect region{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    // Copied before the texture is moved into the sprite.
    std::string name = texture->name();
    return std::make_shared<Sprite>(std::move(texture), region, Vec2{0.5f, 0.5f}, defaultPixelsPerUnit,
                                    std::move(name));
}

Result<std::shared_ptr<Sprite>> Sprite::loadBuiltIn(std::string_view relativePath) {
    auto bytes = readWholeFile(Assets::file(relativePath));
    if (!bytes) return Error{bytes.error()};
    // A scene's pictures decode on the engine's threads from the moment it is built, side by side, so
    // building a scene never waits for them; they are drawn from the frame their pixels arrive in.
    auto texture =
        Texture::decodeWhenWanted(std::move(*bytes), std::string(relativePath),
                                  Engine::exists() ? Engine::current().builtInPictures() : nullptr);
    // With no engine the picture was decoded above, so a broken one is reported here; a deferred
    // one that fails only logs a warning later.
    if (!texture) return Error{texture.error()};
    (*texture)->wantPixels();
    return whole(std::move(*texture));
}

} // namespace amorelle
