#include "PictureFile.h"

#include <fstream>
#include <string>

namespace amorelle::tool {
namespace {

int bigEndian(const std::string& bytes, size_t at, size_t count) {
    int value = 0;
    for (size_t i = 0; i < count; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::optional<PixelSize> jpegSize(const std::string& bytes) {
    // Markers from the start of the image on, to the first frame header (SOF0 to SOF15 but the
    // DHT, JPG and DAC markers), which holds the height and then the width.
    for (size_t at = 2; at + 9 < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
        const int marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const int length = bigEndian(bytes, at + 2, 2);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return PixelSize{bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)};
        at += 2 + static_cast<size_t>(length);
    }
    return std::nullopt;
}

} // namespace

std::optional<PixelSize> readPictureSize(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A JPEG's frame header follows its metadata, which stays well within this.
    std::string bytes(256 * 1024, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
        bytes.compare(12, 4, "IHDR") == 0)
        return PixelSize{bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)};
    if (bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8)
        return jpegSize(bytes);
    return std::nullopt;
}

} // namespace amorelle::tool
