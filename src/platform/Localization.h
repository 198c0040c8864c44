#pragma once

#include "platform/Global.h"
#include "platform/Signal.h"
#include "platform/TextTable.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

// The interface language: the language list with native names, the selected index (0 Russian,
// 1 English), interface texts by key from the global table, and a signal when the language changes.
class Localization {
public:
    struct Language {
        std::string code;
        std::string nativeName;
    };

    Localization();
    // The run's localisation, made on first use. Tests end with installed.reset(), so that every
    // case starts in Russian with the assets' table.
    static constexpr Global<Localization> installed{};
    static Localization& instance();

    const std::vector<Language>& languages() const { return languages_; }
    int selectedIndex() const { return selected_; }
    const Language& selectedLanguage() const { return languages_[static_cast<size_t>(selected_)]; }
    // An index outside the list is refused with an error in the log.
    void setSelectedIndex(int index);
    // The index of the device's language (LANG and its kin); English when it is not one we have.
    int deviceLanguageIndex() const;

    // The global table: assets' "localization.tsv" unless another text is loaded.
    void loadTable(std::string_view tableText);
    bool loadTableFile(const std::filesystem::path& path);
    // The text in the selected language; a missing key is logged and comes back as the key itself.
    std::string getText(const std::string& key) const;

    Signal<int> languageChanged;

private:
    std::vector<Language> languages_;
    int selected_ = 0;
    void ensureTable() const;

    // Read on the first look-up, so a game that never shows interface text never reads the file.
    mutable TextTable table_;
    mutable bool tableLoaded_ = false;
};

} // namespace amorelle
