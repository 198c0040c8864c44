#pragma once

namespace amorelle {

// The kinds of paid content. The values are those the records were always stored with.
enum class ContentType {
    DialogType = 0,
    ClothesType = 1,
    AccessType = 2,
    HairType = 6,
};

} // namespace amorelle
