/*
 * Converts the record to an NRBF document and back, keeping a null string apart from an empty one
 * both ways.
 */
#include "persistence/StringSaveData.h"

namespace amorelle {

nrbf::Document StringSaveData::toNrbf() const {
    return recordDocument(className, {{"datasave", {nrbf::BinaryType::String, {}, {}, 0}}},
                          [&](nrbf::Document& document) {
                              if (!datasave_) return std::vector<nrbf::Value>{nrbf::Null{}};
                              return std::vector<nrbf::Value>{document.addString(*datasave_)};
                          });
}

Result<StringSaveData> StringSaveData::fromNrbf(const nrbf::Document& document) {
    const nrbf::Value* value = document.root()->member("datasave");
    const std::optional<const std::string*> text = value ? document.stringAt(*value) : std::nullopt;
    // An empty optional means no usable member, while a null pointer inside it is a stored null
    // and loads as one.
    if (!text) return Error{"it has no string datasave"};
    StringSaveData record;
    record.datasave_ = *text ? std::optional<std::string>(**text) : std::nullopt;
    // The constructor has already marked the record dirty by storing "", so the flag is cleared
    // after loading.
    record.isDirty = false;
    return record;
}

} // namespace amorelle
