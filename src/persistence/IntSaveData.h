#pragma once

#include "persistence/DiscSaveable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace amorelle {

// One 32-bit integer in a record file of its own.
class IntSaveData : public DiscSaveable {
public:
    static constexpr std::string_view className = "IntSaveData";

    IntSaveData() { setData(0); }
    explicit IntSaveData(std::string path) {
        loadedPath = std::move(path);
        setData(0);
    }

    int32_t data() const { return datasave_; }
    // Stores a different value and marks the record dirty; an equal one changes nothing.
    void setData(int32_t value) {
        if (value == datasave_) return;
        datasave_ = value;
        isDirty = true;
    }

    nrbf::Document toNrbf() const override;
    static Result<IntSaveData> fromNrbf(const nrbf::Document& document);

private:
    int32_t datasave_ = 0;
};

} // namespace amorelle
