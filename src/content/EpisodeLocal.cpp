/*
 * Finds a text in two steps, the key's row and then the language column; the form without an index
 * takes the column from the selected language.
 */
#include "content/EpisodeLocal.h"

#include "platform/Localization.h"
#include "platform/Log.h"

namespace amorelle {

std::string EpisodeLocal::getTextForKey(const std::string& key, int languageIndex) const {
    auto found = languageStrings.find(key);
    if (found == languageStrings.end()) {
        Log::error("languageStrings not contains key:" + key);
        return "local_error_" + key;
    }
    // Negative indexes are refused before the cast to size_t: with two columns, 0 and 1 pass, -1
    // and 2 do not.
    if (languageIndex >= 0 && static_cast<size_t>(languageIndex) < found->second.size())
        return found->second[static_cast<size_t>(languageIndex)];
    Log::error("langs.Count <" + std::to_string(languageIndex));
    return "local_error_" + key;
}

std::string EpisodeLocal::getTextForKey(const std::string& key) const {
    return getTextForKey(key, Localization::instance().selectedIndex());
}

} // namespace amorelle
