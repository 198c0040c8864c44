/*
 * Converts an integer record to a document whose root has the single member datasave, and back,
 * with an error in place of a guessed default.
 */
#include "persistence/IntSaveData.h"

namespace amorelle {

nrbf::Document IntSaveData::toNrbf() const {
    return recordDocument(
        className, {{"datasave", {nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32, {}, 0}}},
        [&](nrbf::Document&) { return std::vector<nrbf::Value>{nrbf::Primitive::int32(datasave_)}; });
}

Result<IntSaveData> IntSaveData::fromNrbf(const nrbf::Document& document) {
    const nrbf::Value* value = document.root()->member("datasave");
    const auto* primitive = value ? std::get_if<nrbf::Primitive>(value) : nullptr;
    const std::optional<int32_t> number = primitive ? primitive->asInt32() : std::nullopt;
    // A missing member, a non-primitive value and another primitive type all end here.
    if (!number) return Error{"it has no 32-bit integer datasave"};
    IntSaveData record;
    record.datasave_ = *number;
    return record;
}

} // namespace amorelle
