/*
 * Keeps the selected language and looks interface texts up in a table whose row entries follow the
 * order of languages_. The table is loaded by loadTable or, failing that, by the first getText
 * through ensureTable. Changing the selection leaves the table alone and only notifies the
 * listeners of languageChanged.
 */
#include "platform/Localization.h"

#include "platform/Assets.h"
#include "platform/FileIO.h"
#include "platform/Log.h"

#include <cstdlib>

namespace amorelle {

Localization::Localization() : languages_{{"ru", "Русский"}, {"en", "English"}} {}

Localization& Localization::instance() {
    if (!installed) installed.install(std::make_unique<Localization>());
    return *installed;
}

void Localization::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(languages_.size())) {
        Log::error("there is no language with index " + std::to_string(index));
        return;
    }
    if (index == selected_) return;
    // Stored before the signal, so a listener that calls getText already gets the new language.
    selected_ = index;
    languageChanged.emit(index);
}

int Localization::deviceLanguageIndex() const {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string_view locale(value);
        for (size_t i = 0; i < languages_.size(); ++i)
            if (locale.starts_with(languages_[i].code)) return static_cast<int>(i);
        // The first variable that is set decides, even without a match: LC_ALL=de_DE with
        // LANG=ru_RU gives 1, English.
        break;
    }
    return 1;
}

void Localization::loadTable(std::string_view tableText) {
    table_ = parseTextTable(tableText);
    tableLoaded_ = true;
}

bool Localization::loadTableFile(const std::filesystem::path& path) {
    auto text = readWholeFile(path);
    if (!text) {
        Log::error("cannot read the interface texts: " + text.error());
        return false;
    }
    loadTable(*text);
    return true;
}

void Localization::ensureTable() const {
    if (tableLoaded_) return;
    // Set before the read, so a failed read is logged once and not retried at each look-up.
    tableLoaded_ = true;
    auto text = readWholeFile(Assets::file("localization.tsv"));
    if (!text) {
        Log::error("cannot read the interface texts: " + text.error());
        return;
    }
    table_ = parseTextTable(*text);
}

std::string Localization::getText(const std::string& key) const {
    ensureTable();
    auto it = table_.find(key);
    const size_t index = static_cast<size_t>(selected_);
    // A row too short for the selected language counts as a missing text.
    if (it == table_.end() || index >= it->second.size()) {
        Log::error("no interface text for the key " + key);
        return key;
    }
    return it->second[index];
}

} // namespace amorelle
