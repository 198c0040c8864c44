/*
 * Gathers what sets a stored 32-bit integer apart from other number records, namely its class
 * name, primitive type, error text and conversions, and hands it to the NumberSaveData template as
 * a parameter.
 */
#pragma once

#include "persistence/NumberSaveData.h"

#include <cstdint>

namespace amorelle {

struct Int32Record {
    using Value = int32_t;
    static constexpr std::string_view className = "IntSaveData";
    static constexpr nrbf::PrimitiveType primitiveType = nrbf::PrimitiveType::Int32;
    static constexpr const char* missing = "it has no 32-bit integer datasave";
    static nrbf::Primitive write(Value value) { return nrbf::Primitive::int32(value); }
    static std::optional<Value> read(const nrbf::Primitive& primitive) { return primitive.asInt32(); }
};

// One 32-bit integer in a record file of its own.
using IntSaveData = NumberSaveData<Int32Record>;

} // namespace amorelle
