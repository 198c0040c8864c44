#pragma once

#include "persistence/DiscSaveable.h"

#include <string>
#include <string_view>

namespace amorelle {

// One 32-bit float in a record file of its own.
class FloatSaveData : public DiscSaveable {
public:
    static constexpr std::string_view className = "FloatSaveData";

    FloatSaveData() { setData(0.0f); }
    explicit FloatSaveData(std::string path) {
        loadedPath = std::move(path);
        setData(0.0f);
    }

    float data() const { return datasave_; }
    // Stores a different value and marks the record dirty; an equal one changes nothing.
    void setData(float value) {
        if (value == datasave_) return;
        datasave_ = value;
        isDirty = true;
    }

    nrbf::Document toNrbf() const override;
    static Result<FloatSaveData> fromNrbf(const nrbf::Document& document);

private:
    float datasave_ = 0.0f;
};

} // namespace amorelle
