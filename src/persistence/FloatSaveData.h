#pragma once

#include "persistence/NumberSaveData.h"

namespace amorelle {

struct SingleRecord {
    using Value = float;
    static constexpr std::string_view className = "FloatSaveData";
    static constexpr nrbf::PrimitiveType primitiveType = nrbf::PrimitiveType::Single;
    static constexpr const char* missing = "it has no 32-bit float datasave";
    static nrbf::Primitive write(Value value) { return nrbf::Primitive::single(value); }
    static std::optional<Value> read(const nrbf::Primitive& primitive) { return primitive.asSingle(); }
};

// One 32-bit float in a record file of its own.
using FloatSaveData = NumberSaveData<SingleRecord>;

} // namespace amorelle
