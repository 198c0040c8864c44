/*
 * Checks the key each content kind is sent under, through both the static lookup and an order
 * built with that kind.
 */
#include "server/ProtoContentOrder.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

TEST(ProtoContentOrder, EveryKindHasItsKeyOnTheWire) {
    // The cast values 3 and 5 must give an empty key.
    const std::pair<ContentType, const char*> keys[] = {
        {ContentType::DialogType, "1"}, {ContentType::ClothesType, "2"},   {ContentType::AccessType, "3"},
        {ContentType::HairType, "4"},   {static_cast<ContentType>(3), ""}, {static_cast<ContentType>(5), ""}};
    for (const auto& [kind, key] : keys) {
        EXPECT_EQ(ProtoContentOrder::getKeyForContentType(kind), key) << static_cast<int>(kind);
        EXPECT_EQ(ProtoContentOrder("x", "1", kind).getContentKey(), key);
    }
}

} // namespace
} // namespace amorelle
