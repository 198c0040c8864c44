/*
 * Reads tab-separated text in two passes: the row reader cuts it into lines and cells and keeps
 * the lines that hold a key, then the table parser moves those rows into a map. Cells are views
 * into the input until a row is kept and copies them.
 */
#include "platform/TextTable.h"

#include "platform/Log.h"

namespace amorelle {
namespace {

// The blank lines of a CR LF file leave a lone carriage return as their key.
bool isLineBreak(std::string_view key) {
    return key == "\r" || key == "\n";
}

// Gives at least one cell, even for an empty line, so the caller may read the first without a
// check.
std::vector<std::string_view> splitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        cells.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return cells;
        start = tab + 1;
    }
}

} // namespace

std::vector<TextTableRow> readTextTableRows(std::string_view text) {
    std::vector<TextTableRow> rows;
    size_t start = 0;
    // Skipped lines are counted too, so a row's number matches its place in the text.
    for (size_t line = 1;; ++line) {
        const size_t end = text.find('\n', start);
        const std::string_view content =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::vector<std::string_view> cells = splitCells(content);
        if (cells[0].empty() || isLineBreak(cells[0]) || cells.size() < 2)
            Log::info("empty lines in the sheet");
        else
            rows.push_back(
                {std::string(cells[0]), std::vector<std::string>(cells.begin() + 1, cells.end()), line});
        // The line feed that ends the last line starts no line of its own.
        if (end == std::string_view::npos || end + 1 == text.size()) return rows;
        start = end + 1;
    }
}

TextTable parseTextTable(std::string_view text) {
    TextTable table;
    for (TextTableRow& row : readTextTableRows(text)) {
        // On a repeated key try_emplace leaves the texts unmoved, so they can still be moved
        // below.
        auto [entry, inserted] = table.try_emplace(row.key, std::move(row.texts));
        if (!inserted) {
            entry->second = std::move(row.texts);
            Log::info("The key '" + row.key + "' already exist, but is now overwritten");
        }
    }
    return table;
}

} // namespace amorelle
