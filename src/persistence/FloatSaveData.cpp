/*
 * Converts a float record to a document whose root has the single member datasave, and back; the
 * value keeps its exact bits through Primitive::single.
 */
#include "persistence/FloatSaveData.h"

namespace amorelle {

nrbf::Document FloatSaveData::toNrbf() const {
    return recordDocument(
        className, {{"datasave", {nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Single, {}, 0}}},
        [&](nrbf::Document&) { return std::vector<nrbf::Value>{nrbf::Primitive::single(datasave_)}; });
}

Result<FloatSaveData> FloatSaveData::fromNrbf(const nrbf::Document& document) {
    const nrbf::Value* value = document.root()->member("datasave");
    const auto* primitive = value ? std::get_if<nrbf::Primitive>(value) : nullptr;
    const std::optional<float> number = primitive ? primitive->asSingle() : std::nullopt;
    // A missing member, a non-primitive value and another primitive type all end here.
    if (!number) return Error{"it has no 32-bit float datasave"};
    FloatSaveData record;
    record.datasave_ = *number;
    return record;
}

} // namespace amorelle
