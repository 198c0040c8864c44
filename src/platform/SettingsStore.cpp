/*
 * Settings held in a map of integers and strings. The constructor fills it once, from a save still
 * pending in the durable writer or else from the file; getters and setters then touch only memory,
 * and save hands the whole map over as JSON. Changes made after the last save are lost when the
 * store goes.
 */
#include "platform/SettingsStore.h"

#include "platform/DataDirectory.h"
#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace amorelle {
SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    // A save still on its way to the disc is the store's latest state.
    std::optional<std::string> text;
    if (const DurableWriter* writer = DurableWriter::sharedIfStarted()) text = writer->pending(file_);
    if (!text) {
        // A missing file is the normal first start, so the store stays empty without a log line.
        if (!std::filesystem::exists(file_)) return;
        auto bytes = readWholeFile(file_);
        if (!bytes) {
            Log::error("cannot read the settings: " + bytes.error());
            return;
        }
        text = std::move(*bytes);
    }
    // The false turns off exceptions: broken text gives a discarded value, which the object check
    // below rejects along with valid JSON of another shape, such as an array.
    const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (!document.is_object()) {
        Log::error("the settings file " + file_.string() + " is damaged; starting with defaults");
        return;
    }
    for (const auto& [key, value] : document.items()) {
        // Fractions, booleans, nulls and nested values fall through to the warning, and the next
        // save leaves them out of the file.
        if (value.is_number_integer())
            values_[key] = value.get<int>();
        else if (value.is_string())
            values_[key] = value.get<std::string>();
        else
            Log::warning("the setting " + key + " is neither a number nor a text; dropped");
    }
}

SettingsStore& SettingsStore::shared() {
    if (!installed) installed.install(std::make_unique<SettingsStore>(DataDirectory::file("settings.json")));
    return *installed;
}

bool SettingsStore::hasKey(const std::string& key) const {
    return values_.contains(key);
}

// The stored type must match: a key holding the text "5" gives the fallback here, not 5, though
// hasKey reports it.
int SettingsStore::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) return fallback;
    return std::get<int>(it->second);
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return fallback;
    return std::get<std::string>(it->second);
}

// Replaces any earlier value, even a string, so a key has one type at a time.
void SettingsStore::setInt(const std::string& key, int value) {
    values_[key] = value;
}

void SettingsStore::setString(const std::string& key, std::string value) {
    values_[key] = std::move(value);
}

void SettingsStore::deleteKey(const std::string& key) {
    values_.erase(key);
}

void SettingsStore::deleteAll() {
    values_.clear();
}

void SettingsStore::save() {
    // Starts as an object because a default JSON value is null: an empty store would then be
    // written as "null" and rejected as damaged at the next start.
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values_)
        std::visit([&, &key = key](const auto& v) { document[key] = v; }, value);
    // Replacement characters instead of an exception: a setting holding broken UTF-8 must not stop a save.
    DurableWriter::shared().write(file_,
                                  document.dump(1, '\t', false, nlohmann::json::error_handler_t::replace));
}

} // namespace amorelle
