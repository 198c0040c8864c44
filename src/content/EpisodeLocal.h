#pragma once

#include "platform/TextTable.h"

#include <string>
#include <string_view>

namespace amorelle {

// A text table of an episode, or the novel description table: texts by key in every language.
// Built once from the table's text and never changed afterwards.
class EpisodeLocal {
public:
    explicit EpisodeLocal(std::string_view tableText) : languageStrings(parseTextTable(tableText)) {}

    // The key's text for the language index; a missing key or column logs an error and yields
    // "local_error_" followed by the key, which the player sees in place of the text.
    std::string getTextForKey(const std::string& key, int languageIndex) const;
    // The same in the language selected now, so a language change shows with the next look-up.
    std::string getTextForKey(const std::string& key) const;

    const TextTable& strings() const { return languageStrings; }

private:
    TextTable languageStrings;
};

} // namespace amorelle
