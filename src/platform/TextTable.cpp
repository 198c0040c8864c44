#include "platform/TextTable.h"

#include "platform/Log.h"

namespace amorelle {
namespace {

// The blank lines of a CR LF file leave a lone carriage return as their key.
bool isLineBreak(std::string_view key) { return key == "\r" || key == "\n"; }

std::vector<std::string_view> splitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return cells;
        start = tab + 1;
    }
}

} // namespace

TextTable parseTextTable(std::string_view text) {
    TextTable table;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::vector<std::string_view> cells = splitCells(line);
        if (cells[0].empty() || isLineBreak(cells[0]) || cells.size() < 2) {
            Log::info("empty lines in the sheet");
        } else {
            std::string key(cells[0]);
            std::vector<std::string> texts(cells.begin() + 1, cells.end());
            auto [entry, inserted] = table.try_emplace(key, std::move(texts));
            if (!inserted) {
                entry->second.assign(cells.begin() + 1, cells.end());
                Log::info("The key '" + key + "' already exist, but is now overwritten");
            }
        }
        // The line feed that ends the last line starts no line of its own.
        if (end == std::string_view::npos || end + 1 == text.size())
            return table;
        start = end + 1;
    }
}

} // namespace amorelle
