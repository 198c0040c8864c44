#pragma once

#include <filesystem>

namespace amorelle::testing {

// A fresh data directory for one test, removed afterwards; the game's data directory points at it
// and the game's settings store opens from it.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace amorelle::testing
