#include "platform/Font.h"

#include <SDL_ttf.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace amorelle {
namespace {

std::map<std::pair<FontStyle, int>, std::shared_ptr<Font>>& openFonts() {
    static std::map<std::pair<FontStyle, int>, std::shared_ptr<Font>> fonts;
    return fonts;
}

Result<void> startTtf() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        return Error{std::string("cannot start SDL2_ttf: ") + TTF_GetError()};
    return {};
}

} // namespace

std::filesystem::path Font::file(FontStyle style) {
    const char* fromEnvironment = std::getenv("AMORELLE_FONT_DIR");
    const std::filesystem::path folder = fromEnvironment && *fromEnvironment
                                             ? std::filesystem::path(fromEnvironment)
                                             : std::filesystem::path("/usr/share/fonts/truetype/dejavu");
    return folder / (style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

Result<void> Font::checkInstalled() {
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold})
        if (auto font = get(style, 16); !font) return Error{font.error()};
    return {};
}

Result<std::shared_ptr<Font>> Font::get(FontStyle style, int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    auto& fonts = openFonts();
    if (auto found = fonts.find({style, pixelSize}); found != fonts.end()) return found->second;
    if (auto started = startTtf(); !started) return Error{started.error()};
    const std::filesystem::path path = file(style);
    if (!std::filesystem::exists(path))
        return Error{"font " + path.string() + " is missing (the package fonts-dejavu-core installs it)"};
    TTF_Font* opened = TTF_OpenFont(path.string().c_str(), pixelSize);
    if (!opened) return Error{"cannot open font " + path.string() + ": " + TTF_GetError()};
    std::shared_ptr<Font> font(new Font(opened, pixelSize));
    fonts.emplace(std::make_pair(style, pixelSize), font);
    return font;
}

Font::~Font() {
    if (TTF_WasInit()) TTF_CloseFont(font_);
}

int Font::lineSkip() const {
    return TTF_FontLineSkip(font_);
}

int Font::width(std::string_view utf8) const {
    if (utf8.empty()) return 0;
    const std::string text(utf8);
    int w = 0, h = 0;
    TTF_SizeUTF8(font_, text.c_str(), &w, &h);
    return w;
}

} // namespace amorelle
