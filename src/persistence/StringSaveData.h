#pragma once

#include "persistence/DiscSaveable.h"

#include <optional>
#include <string>
#include <string_view>

namespace amorelle {

// One string, which may be null, in a record file of its own.
class StringSaveData : public DiscSaveable {
public:
    static constexpr std::string_view className = "StringSaveData";

    // A fresh string starts null and takes "", so unlike the number records it starts dirty.
    StringSaveData() { setData(std::string()); }
    explicit StringSaveData(std::string path) {
        loadedPath = std::move(path);
        setData(std::string());
    }

    const std::optional<std::string>& data() const { return datasave_; }
    // The text, with a null string read as "".
    std::string text() const { return datasave_.value_or(std::string()); }
    // Stores a different value and marks the record dirty; null and "" differ.
    void setData(std::optional<std::string> value) {
        if (value == datasave_) return;
        datasave_ = std::move(value);
        isDirty = true;
    }

    nrbf::Document toNrbf() const override;
    static Result<StringSaveData> fromNrbf(const nrbf::Document& document);

private:
    std::optional<std::string> datasave_;
};

} // namespace amorelle
