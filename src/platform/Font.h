#pragma once

#include "server/wire/Result.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

using TTF_Font = struct _TTF_Font;

namespace amorelle {

enum class FontStyle { Regular, Bold };

// DejaVu Sans (it covers Cyrillic) at one pixel size, opened through SDL2_ttf once and shared.
class Font {
public:
    // Where the face is looked for: the system's DejaVu folder, or AMORELLE_FONT_DIR when set.
    static std::filesystem::path file(FontStyle style);
    // Both faces open, or one line saying which file is missing and which package brings it.
    static Result<void> checkInstalled();
    static Result<std::shared_ptr<Font>> get(FontStyle style, int pixelSize);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const { return pixelSize_; }
    // The distance from one line's top to the next.
    int lineSkip() const;
    int width(std::string_view utf8) const;
    TTF_Font* handle() const { return font_; }

private:
    Font(TTF_Font* font, int pixelSize, std::shared_ptr<const std::string> face)
        : font_(font), pixelSize_(pixelSize), face_(std::move(face)) {}
    TTF_Font* font_;
    int pixelSize_;
    // The face's file, which the font reads from for as long as it is open.
    std::shared_ptr<const std::string> face_;
};

} // namespace amorelle
