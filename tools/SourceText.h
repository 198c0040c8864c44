#pragma once

#include "server/wire/Result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace amorelle::tool {

// A place in a source file, counted from 1 as editors count; column in characters, not bytes.
struct Position {
    size_t line = 1;
    size_t column = 1;
};

// The place of a byte offset in a text.
Position positionAt(std::string_view text, size_t offset);

// A text source as the game reads it: UTF-8 with LF line ends. A byte-order mark and CR LF line ends
// (what Windows editors save) are taken off, and noted so that the author hears of them.
struct SourceText {
    std::string text;
    bool hadByteOrderMark = false;
    bool hadCrLf = false;
};

// Reads a text source. UTF-16 and UTF-32 (with or without their mark) and bytes that are not UTF-8
// are refused with a sentence naming the encoding and where it goes wrong.
Result<SourceText> readSourceText(const std::filesystem::path& path);
Result<SourceText> normaliseSourceText(std::string bytes);

} // namespace amorelle::tool
