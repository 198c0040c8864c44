#pragma once

#include "server/wire/Result.h"

#include <string>
#include <string_view>

namespace amorelle::tool {

// A picture as the game should get it: a PNG with transparent margins cut down to the box around its
// non-empty pixels, with the box recorded in the picture (see PictureBox), so the game decodes a
// fraction of the pixels and draws them where the whole picture would have put them. Every PNG the tool
// writes stores its rows unfiltered, which decodes fastest; a big opaque picture (a background) is
// written so too, in bands the game decodes side by side (see PictureBands), when that costs at most a
// quarter more bytes. Small or palette pictures without
// transparency, JPEGs, pictures without margins and pictures already prepared come back unchanged.
Result<std::string> preparePicture(std::string_view encodedBytes, const std::string& name);

} // namespace amorelle::tool
