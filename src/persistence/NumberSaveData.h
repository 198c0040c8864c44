#pragma once

#include "persistence/DiscSaveable.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace amorelle {

// One number in a record file of its own, under the record's class name with one member "datasave".
// Kind names the class and says how the number is written and read (IntSaveData.h, FloatSaveData.h).
template <class Kind> class NumberSaveData : public DiscSaveable {
public:
    using Value = typename Kind::Value;
    static constexpr std::string_view className = Kind::className;

    NumberSaveData() = default;
    explicit NumberSaveData(std::string path) { loadedPath = std::move(path); }

    Value data() const { return datasave_; }
    // Stores a different value and marks the record dirty; an equal one changes nothing.
    void setData(Value value) {
        if (value == datasave_) return;
        datasave_ = value;
        isDirty = true;
    }

    nrbf::Document toNrbf() const override {
        return recordDocument(
            className, {{"datasave", {nrbf::BinaryType::Primitive, Kind::primitiveType, {}, 0}}},
            [&](nrbf::Document&) { return std::vector<nrbf::Value>{Kind::write(datasave_)}; });
    }

    static Result<NumberSaveData> fromNrbf(const nrbf::Document& document) {
        const nrbf::Value* value = document.root()->member("datasave");
        const auto* primitive = value ? std::get_if<nrbf::Primitive>(value) : nullptr;
        const std::optional<Value> number = primitive ? Kind::read(*primitive) : std::nullopt;
        if (!number) return Error{Kind::missing};
        NumberSaveData record;
        record.datasave_ = *number;
        return record;
    }

private:
    Value datasave_{};
};

} // namespace amorelle
