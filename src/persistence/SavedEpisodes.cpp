/*
 * Turns the server's text into updates of the local save records. The text loses its braces and
 * single quotes, is cut at commas, and each piece is split at its first colon. Both halves are
 * checked before anything is stored, so a bad piece costs only itself and the pieces after it
 * still count.
 */
#include "persistence/SavedEpisodes.h"

#include "persistence/DataKeeper.h"
#include "persistence/EpisodeData.h"
#include "platform/Log.h"

#include <charconv>
#include <optional>
#include <string>

namespace amorelle {
namespace {

// Novel identifiers name files, so only the digits of a catalogue identifier may pass.
bool isNovelIdentifier(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<int32_t> episodeNumber(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or plus sign and stops at the first character that is not
    // a digit, so the end check refuses "4x". Empty and overflowing text come back as errors.
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

} // namespace

void FillSaveDataFromJsonString(DataKeeper& dataKeeper, std::string_view saveText) {
    std::string text;
    for (char c : saveText)
        if (c != '\'' && c != '{' && c != '}') text += c;
    if (text.empty()) return;

    size_t start = 0;
    // The bound includes the text's size: after the trailing comma of "3:4," start is 4, the size,
    // and the last piece is empty and passes without a warning.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view piece = std::string_view(text).substr(start, end - start);
        start = end + 1;

        const size_t colon = piece.find(':');
        if (colon == std::string_view::npos) {
            if (!piece.empty()) Log::warning("saved episodes: no \":\" in '" + std::string(piece) + "'");
            continue;
        }
        const std::string_view novel = piece.substr(0, colon);
        const std::string_view number = piece.substr(colon + 1);
        Log::info("int.Parse(val) = '" + std::string(number) + "'");
        const std::optional<int32_t> episode = episodeNumber(number);
        if (!isNovelIdentifier(novel) || !episode) {
            Log::warning("saved episodes: skipped '" + std::string(piece) + "'");
            continue;
        }
        const std::string novelName = std::string("n").append(novel);
        IntSaveData& counter = dataKeeper.getData(novelName, "_LastEpisodeIndex");
        // For "3:4" the record is named "n3": a local 2 becomes 4, a local 6 stays.
        if (counter.data() < *episode) counter.setData(*episode);
        counter.saveToDisc();
        EpisodeData(novelName).writeFresh();
    }
}

} // namespace amorelle
