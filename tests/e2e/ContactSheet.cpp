/*
 * Collects copies of rendered frames with their captions and writes them as PNG files, either
 * together on one sheet or one file per frame. add() keeps frames and captions at matching
 * positions, which saveFrames() relies on to name its files.
 */
#include "ContactSheet.h"

#include "platform/SoftwareRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace amorelle::testing {

ContactSheet::~ContactSheet() {
    // The sheet owns these copies; since it cannot be copied itself, each is freed once.
    for (SDL_Surface* frame : frames_) SDL_FreeSurface(frame);
}

void ContactSheet::add(const SoftwareRenderer& renderer, std::string caption) {
    // The renderer draws the next frame onto the same target, so the pixels have to be copied now.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(renderer.target(), SDL_PIXELFORMAT_RGBA32, 0);
    // Returning before either push keeps the two lists the same length.
    if (!copy) return;
    frames_.push_back(copy);
    captions_.push_back(std::move(caption));
}

Result<void> ContactSheet::save(const std::filesystem::path& path) const {
    if (frames_.empty()) return Error{"the contact sheet has no frames"};
    // The first frame sets the cell size; a frame of another size is scaled to fit it.
    const int width = frames_.front()->w / 2, height = frames_.front()->h / 2, gap = 8;
    const int count = static_cast<int>(frames_.size());
    // Rounds up: 5 frames in 4 columns give (5 + 3) / 4 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(
        0, columns * (width + gap) + gap, rows * (height + gap) + gap, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return Error{std::string("contact sheet: ") + SDL_GetError()};
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0x2B, 0x22, 0x33, 0xFF));
    for (int i = 0; i < count; ++i) {
        SDL_Rect place{gap + (i % columns) * (width + gap), gap + (i / columns) * (height + gap), width,
                       height};
        SDL_BlitScaled(frames_[static_cast<size_t>(i)], nullptr, sheet, &place);
    }
    const bool written = IMG_SavePNG(sheet, path.c_str()) == 0;
    SDL_FreeSurface(sheet);
    if (!written) return Error{std::string("contact sheet: ") + IMG_GetError()};
    return {};
}

Result<void> ContactSheet::saveFrames(const std::filesystem::path& folder) const {
    for (size_t i = 0; i < frames_.size(); ++i) {
        std::string name = captions_[i];
        std::replace(name.begin(), name.end(), ' ', '-');
        const std::filesystem::path path = folder / (name + ".png");
        if (IMG_SavePNG(frames_[i], path.c_str()) != 0) return Error{std::string("frame: ") + IMG_GetError()};
    }
    return {};
}

} // namespace amorelle::testing
