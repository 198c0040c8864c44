#pragma once

#include <filesystem>
#include <optional>

namespace amorelle::tool {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The size a PNG or JPEG file declares in its header, without decoding it; none when the file is
// neither or is cut short.
std::optional<PixelSize> readPictureSize(const std::filesystem::path& path);

} // namespace amorelle::tool
