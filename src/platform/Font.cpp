/*
 * Opens the DejaVu faces through SDL2_ttf and shares one open font per style and pixel size. A
 * request tries the open fonts first, then starts the library, takes the face's bytes from their
 * own cache and opens the size from them. Failures come back as errors and are not cached, so a
 * later request tries again. Neither cache has a lock, so requests must not overlap on different
 * threads.
 */
#include "platform/Font.h"

#include "platform/FileIO.h"

#include <SDL_ttf.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace amorelle {
namespace {

// The map holds a reference of its own, so a font stays open after its callers drop it, until
// statics are destroyed at exit.
std::map<std::pair<FontStyle, int>, std::shared_ptr<Font>>& openFonts() {
    static std::map<std::pair<FontStyle, int>, std::shared_ptr<Font>> fonts;
    return fonts;
}

// Each face's file, read once: a size opened from memory costs a fraction of one opened from the file,
// which FreeType and HarfBuzz read in many small pieces, and a scene opens several sizes in its first
// frame.
Result<std::shared_ptr<const std::string>> faceBytes(FontStyle style) {
    static std::map<FontStyle, std::shared_ptr<const std::string>> faces;
    if (auto found = faces.find(style); found != faces.end()) return found->second;
    const std::filesystem::path path = Font::file(style);
    if (!std::filesystem::exists(path))
        return Error{"font " + path.string() + " is missing (the package fonts-dejavu-core installs it)"};
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) return Error{"cannot read font " + path.string() + ": " + bytes.error()};
    auto face = std::make_shared<const std::string>(std::move(*bytes));
    faces.emplace(style, face);
    return face;
}

// TTF_Init counts its calls, so it is made only while the library is not running.
Result<void> startTtf() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        return Error{std::string("cannot start SDL2_ttf: ") + TTF_GetError()};
    return {};
}

} // namespace

std::filesystem::path Font::file(FontStyle style) {
    // A variable that is set but empty counts as unset.
    const char* fromEnvironment = std::getenv("AMORELLE_FONT_DIR");
    const std::filesystem::path folder = fromEnvironment && *fromEnvironment
                                             ? std::filesystem::path(fromEnvironment)
                                             : std::filesystem::path("/usr/share/fonts/truetype/dejavu");
    return folder / (style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

Result<void> Font::checkInstalled() {
    // Really opens each face, stopping at the first error; the fonts opened stay cached at size
    // 16.
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold})
        if (auto font = get(style, 16); !font) return Error{font.error()};
    return {};
}

Result<std::shared_ptr<Font>> Font::get(FontStyle style, int pixelSize) {
    // Raised before the lookup, so sizes 0 and -3 share the entry for 1.
    if (pixelSize < 1) pixelSize = 1;
    auto& fonts = openFonts();
    if (auto found = fonts.find({style, pixelSize}); found != fonts.end()) return found->second;
    if (auto started = startTtf(); !started) return Error{started.error()};
    Result<std::shared_ptr<const std::string>> face = faceBytes(style);
    if (!face) return Error{face.error()};
    const std::string& bytes = **face;
    // The stream is freed with the font; the bytes it reads stay with the font too.
    TTF_Font* opened =
        TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixelSize);
    if (!opened) return Error{"cannot open font " + file(style).string() + ": " + TTF_GetError()};
    std::shared_ptr<Font> font(new Font(opened, pixelSize, std::move(*face)));
    fonts.emplace(std::make_pair(style, pixelSize), font);
    return font;
}

Font::~Font() {
    // Fonts in the static map may outlive the library, and closing one after it has shut down is
    // not allowed.
    if (TTF_WasInit()) TTF_CloseFont(font_);
}

int Font::lineSkip() const {
    return TTF_FontLineSkip(font_);
}

int Font::width(std::string_view utf8) const {
    if (utf8.empty()) return 0;
    // A view need not end in a zero byte, which the C call relies on, hence the copy.
    const std::string text(utf8);
    int w = 0, h = 0;
    TTF_SizeUTF8(font_, text.c_str(), &w, &h);
    return w;
}

} // namespace amorelle
