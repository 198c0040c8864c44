#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace amorelle {

// Texts by key, each key with its texts by language index (0 Russian, 1 English).
using TextTable = std::unordered_map<std::string, std::vector<std::string>>;

// Reads the tab-separated table format shared by the global interface table, the episode text
// tables and the novel description table: one line per key, key then one cell per language.
// Cells are taken exactly as they stand (a CR LF file keeps the CR on its last cell).
TextTable parseTextTable(std::string_view text);

// One line of a table that holds a key, as the reader above takes it; line counts from 1.
struct TextTableRow {
    std::string key;
    std::vector<std::string> texts;
    size_t line = 0;
};

// The lines of a table that hold a key, in order, repeated keys included (the table keeps the last).
std::vector<TextTableRow> readTextTableRows(std::string_view text);

} // namespace amorelle
