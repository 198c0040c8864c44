#pragma once

#include "platform/Global.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace amorelle {

// The key-value settings of the installation: integers and strings, kept in memory and written to
// one JSON file only when save() is called, by the durable writer's thread (a settings toggle or a
// log-in never waits for the disc), atomically, so a crash mid-save keeps the last good file.
class SettingsStore {
public:
    // Reads the file when it exists; a file that cannot be read is logged and the store starts empty.
    explicit SettingsStore(std::filesystem::path file);

    // The store of the game, "settings.json" in the data directory, opened on first use. After
    // installed.reset() the next use opens it again from the data directory as it is then (a test's
    // fresh folder, a run that reads back what the last one kept).
    static constexpr Global<SettingsStore> installed{};
    static SettingsStore& shared();

    bool hasKey(const std::string& key) const;
    int getInt(const std::string& key, int fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, std::string value);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Hands the values to the durable writer and returns at once; a file that cannot be written is
    // logged there and counted as a write failure, and the values stay in memory.
    void save();

    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int, std::string>;
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
};

} // namespace amorelle
