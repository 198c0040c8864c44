/*
 * Draws frames through an SDL GPU renderer, to the window or to a target texture that can be read
 * back. A frame first frees the textures of pictures that have gone, then sets and clears its
 * target and leaves the painting to paintFrame. Sprites and masks both end in drawRegion, which
 * gets the picture's tiles from uploaded and draws those that the wanted part touches. The
 * released list, shared with each GpuCopy, carries textures from whichever thread drops a picture
 * to the drawing thread.
 */
#include "platform/AcceleratedRenderer.h"

#include "platform/Log.h"
#include "platform/Sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace amorelle {
namespace {

// A picture's pixels on the GPU, in tiles no larger than the GPU's largest texture (one tile on most).
// A picture that cannot be uploaded keeps no tiles, so it is tried and logged once. Pictures may be
// let go on any thread, but only the drawing thread may free a texture: the copy hands its tiles to
// its renderer, which frees them at its next frame; a renderer that has gone took them with it.
class GpuCopy final : public Texture::Uploaded {
public:
    struct Tile {
        SDL_Texture* texture;
        // In the picture's kept pixels.
        SDL_Rect area;
    };

    GpuCopy(const std::shared_ptr<AcceleratedRenderer::Released>& released, std::vector<Tile> tiles)
        : released_(released), tiles_(std::move(tiles)) {}
    ~GpuCopy() override {
        if (tiles_.empty()) return;
        // The locked pointer keeps the list alive through the push, even if the renderer drops its
        // own share meanwhile.
        if (auto released = released_.lock()) {
            std::lock_guard<std::mutex> lock(released->mutex);
            for (const Tile& tile : tiles_) released->textures.push_back(tile.texture);
        }
    }
    bool madeBy(const std::shared_ptr<AcceleratedRenderer::Released>& released) const {
        // Neither pointer ordering before the other means that both share one control block. This
        // needs no lock, and a copy from a renderer that has gone cannot match a newer one, since
        // its weak pointer keeps the old block from being reused.
        return !released_.owner_before(released) && !released.owner_before(released_);
    }
    const std::vector<Tile>& tiles() const { return tiles_; }

private:
    std::weak_ptr<AcceleratedRenderer::Released> released_;
    std::vector<Tile> tiles_;
};

} // namespace

Result<std::unique_ptr<AcceleratedRenderer>> AcceleratedRenderer::create(SDL_Window* window, Output output,
                                                                         int width, int height) {
    SDL_Renderer* made =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!made) return Error{std::string("no GPU renderer: ") + SDL_GetError()};
    // Owned from here on, so each early return below also destroys the renderer.
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(made);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(made, &info) != 0)
        return Error{std::string("no GPU renderer: ") + SDL_GetError()};
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0 || std::strcmp(info.name, "software") == 0)
        return Error{"no GPU renderer: SDL offers only its software one"};
    SDL_Texture* target = nullptr;
    if (output == Output::Offscreen) {
        target = SDL_CreateTexture(made, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!target) return Error{std::string("cannot make a picture to draw into: ") + SDL_GetError()};
    }
    auto painter = std::unique_ptr<AcceleratedRenderer>(
        new AcceleratedRenderer(std::move(renderer), output, target, info.name));
    // Tiles are square, so the smaller limit counts: 8192 by 4096 gives a side of 4096. A limit
    // reported as 0 is ignored and leaves pictures whole.
    painter->limitTextureSize(std::min(info.max_texture_width, info.max_texture_height));
    return painter;
}

void AcceleratedRenderer::RendererDeleter::operator()(SDL_Renderer* renderer) const {
    SDL_DestroyRenderer(renderer);
}

AcceleratedRenderer::AcceleratedRenderer(std::unique_ptr<SDL_Renderer, RendererDeleter> renderer,
                                         Output output, SDL_Texture* target, std::string driverName)
    : renderer_(std::move(renderer)), released_(std::make_shared<Released>()), output_(output),
      target_(target), driverName_(std::move(driverName)) {
    if (target_)
        SDL_QueryTexture(target_, nullptr, nullptr, &width_, &height_);
    else
        SDL_GetRendererOutputSize(renderer_.get(), &width_, &height_);
}

AcceleratedRenderer::~AcceleratedRenderer() {
    // Copies let go from now on leave their textures to the renderer, which frees them all.
    released_.reset();
}

void AcceleratedRenderer::freeReleased() {
    std::vector<SDL_Texture*> textures;
    {
        // Only the swap happens under the lock, so a thread letting go of a picture does not wait
        // while SDL destroys textures.
        std::lock_guard<std::mutex> lock(released_->mutex);
        textures.swap(released_->textures);
    }
    for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
}

void AcceleratedRenderer::render(Engine& engine) {
    freeReleased();
    SDL_Renderer* renderer = renderer_.get();
    if (target_)
        SDL_SetRenderTarget(renderer, target_);
    else
        // The window's drawable changes when it is resized, so it is asked for every frame.
        SDL_GetRendererOutputSize(renderer, &width_, &height_);
    clearClip();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, channelByte(background.r), channelByte(background.g),
                           channelByte(background.b), 255);
    SDL_RenderClear(renderer);
    paintFrame(engine, width_, height_);
    // An off-screen frame is never presented, so the flush is what sends SDL's batched commands
    // on.
    if (output_ == Output::Window)
        SDL_RenderPresent(renderer);
    else
        SDL_RenderFlush(renderer);
}

Result<SDL_Surface*> AcceleratedRenderer::readPixels() const {
#ifndef __EMSCRIPTEN__
    if (!target_) return Error{"the window's frame is not kept once shown"};
#endif
    // A browser's canvas keeps what was drawn on it until the page's script returns to the browser.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return Error{std::string("cannot make a surface for the frame: ") + SDL_GetError()};
    // SDL reads from the current target, and a null target_ selects the window's own, so this line
    // serves both outputs.
    SDL_SetRenderTarget(renderer_.get(), target_);
    if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                             surface->pitch) != 0) {
        // The message is copied before the surface is freed, because later SDL calls may overwrite
        // it.
        const std::string reason = SDL_GetError();
        SDL_FreeSurface(surface);
        return Error{"cannot read the frame back: " + reason};
    }
    return surface;
}

void AcceleratedRenderer::limitTextureSize(int side) {
    // The limit can only fall: after 4096 a request for 512 is taken, and a later 1024 is ignored.
    // Pictures already uploaded keep the tiles they have.
    if (side > 0 && (largestTexture_ <= 0 || side < largestTexture_)) largestTexture_ = side;
}

const Texture::Uploaded& AcceleratedRenderer::uploaded(const Texture& texture) {
    // A texture works only with the renderer that made it, so a copy left by another renderer is
    // passed over and replaced below. The cast gives null when nothing has been uploaded yet.
    if (auto* copy = dynamic_cast<GpuCopy*>(texture.uploaded()); copy && copy->madeBy(released_))
        return *copy;
    SDL_Surface* pixels = texture.surface();
    const int side = largestTexture_ > 0 ? largestTexture_ : std::max(pixels->w, pixels->h);
    std::vector<GpuCopy::Tile> tiles;
    // The last tile of a row or column takes what is left: with a side of 4096, a 5000 by 3000
    // picture becomes one tile of 4096 by 3000 and one of 904 by 3000 at x 4096.
    for (int y = 0; y < pixels->h; y += side)
        for (int x = 0; x < pixels->w; x += side) {
            const SDL_Rect area{x, y, std::min(side, pixels->w - x), std::min(side, pixels->h - y)};
            // A view of the tile's pixels in the picture's own memory.
            SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
                static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch + x * pixels->format->BytesPerPixel,
                area.w, area.h, pixels->format->BitsPerPixel, pixels->pitch, pixels->format->format);
            SDL_Texture* made = view ? SDL_CreateTextureFromSurface(renderer_.get(), view) : nullptr;
            // The texture has its own copy of the pixels, so the view can go at once. Freeing it
            // leaves the picture's memory alone, and a null view is accepted.
            SDL_FreeSurface(view);
            if (!made) {
                Log::warning("cannot upload picture " + texture.name() + " to the GPU: " + SDL_GetError());
                // One failed tile gives up the whole picture, so it is never drawn with holes.
                for (const GpuCopy::Tile& tile : tiles) SDL_DestroyTexture(tile.texture);
                tiles.clear();
                // The break leaves only the inner loop; moving y to the height ends the outer one
                // too.
                y = pixels->h;
                break;
            }
            SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
            // Nearest-pixel scaling, as the software renderer scales.
            SDL_SetTextureScaleMode(made, SDL_ScaleModeNearest);
            tiles.push_back({made, area});
        }
    auto copy = std::make_unique<GpuCopy>(released_, std::move(tiles));
    // Moving the unique_ptr leaves the object at its address, so this reference holds for as long
    // as the picture keeps the copy.
    const GpuCopy& kept = *copy;
    texture.keepUploaded(std::move(copy));
    return kept;
}

void AcceleratedRenderer::drawRegion(const Texture& texture, const SDL_Rect& from, const SDL_Rect& to,
                                     Color tint) {
    if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return;
    // From here on the source is in kept pixels, the same coordinates as the tile areas.
    const std::optional<KeptPart> part = keptPart(texture, from, to);
    if (!part) return;
    // The cast holds because uploaded returns nothing but a GpuCopy. Its tile list may be empty
    // after a failed upload, and then nothing is drawn.
    const auto& copy = static_cast<const GpuCopy&>(uploaded(texture));
    const float scaleX = part->target.w / static_cast<float>(part->source.w);
    const float scaleY = part->target.h / static_cast<float>(part->source.h);
    for (const GpuCopy::Tile& tile : copy.tiles()) {
        // Take a source 200 wide from x 4000, drawn 400 wide, with a tile edge at 4096: the first
        // tile shows 96 pixels over 192 and the second 104 over 208, which together fill the 400.
        SDL_Rect shown;
        if (!SDL_IntersectRect(&part->source, &tile.area, &shown)) continue;
        // Tiles meet on whole source pixels, so their shares of the target meet edge to edge.
        const SDL_FRect onScreen{part->target.x + static_cast<float>(shown.x - part->source.x) * scaleX,
                                 part->target.y + static_cast<float>(shown.y - part->source.y) * scaleY,
                                 static_cast<float>(shown.w) * scaleX, static_cast<float>(shown.h) * scaleY};
        // The shift to the tile's own coordinates must follow the placing above, which needs the
        // picture's.
        shown.x -= tile.area.x;
        shown.y -= tile.area.y;
        // SDL keeps the modulation on the texture, so it is set before each copy; otherwise the
        // tint of the last drawing would carry over.
        SDL_SetTextureColorMod(tile.texture, channelByte(tint.r), channelByte(tint.g), channelByte(tint.b));
        SDL_SetTextureAlphaMod(tile.texture, channelByte(tint.a));
        SDL_RenderCopyF(renderer_.get(), tile.texture, &shown, &onScreen);
    }
}

void AcceleratedRenderer::drawSprite(const Sprite& sprite, const Rect& screen, Color tint) {
    if (tint.a <= 0 || !pixelsAtHand(*sprite.texture())) return;
    const Rect region = sprite.region();
    drawRegion(*sprite.texture(),
               {static_cast<int>(region.x), static_cast<int>(region.y), static_cast<int>(region.width),
                static_cast<int>(region.height)},
               pixelRect(screen), tint);
}

void AcceleratedRenderer::drawMask(const Texture& mask, const Rect& screen, Color tint) {
    // The mask is white, so the colour modulation alone gives the colour.
    if (tint.a <= 0) return;
    drawRegion(mask, {0, 0, mask.width(), mask.height()}, pixelRect(screen), tint);
}

void AcceleratedRenderer::fillRect(const Rect& screen, Color color) {
    const SDL_Rect to = pixelRect(screen);
    if (to.w <= 0 || to.h <= 0 || color.a <= 0) return;
    // The blend mode stays on the renderer between calls, so each fill sets its own. An opaque
    // colour replaces what is below and needs no blending.
    SDL_SetRenderDrawBlendMode(renderer_.get(), color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_.get(), channelByte(color.r), channelByte(color.g), channelByte(color.b),
                           channelByte(color.a));
    SDL_RenderFillRect(renderer_.get(), &to);
}

void AcceleratedRenderer::setClip(const SDL_Rect* clip) {
    // A null clip turns clipping off.
    SDL_RenderSetClipRect(renderer_.get(), clip);
}

} // namespace amorelle
