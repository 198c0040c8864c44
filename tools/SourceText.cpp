/*
 * Turns the bytes of a text file into UTF-8 with LF line ends, or into an error that tells the
 * author how to save it. Wide encodings are ruled out first, then the mark comes off, then UTF-8
 * is checked, and CR LF pairs are folded last. The place in an error is therefore counted without
 * the mark.
 */
#include "SourceText.h"

#include "platform/FileIO.h"

#include <algorithm>

namespace amorelle::tool {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The offset of the first byte that breaks UTF-8, or npos.
size_t firstInvalidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        // The lead byte gives the length. C0 and C1 could only start overlong forms of ASCII, and
        // F5 onwards would pass U+10FFFF, so none of them may lead.
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return i;
        // A character cut off by the end is reported at its lead byte; this also keeps the loop
        // below in range.
        if (i + length > text.size()) return i;
        for (size_t k = 1; k < length; ++k)
            if (!isContinuation(static_cast<unsigned char>(text[i + k]))) return i;
        i += length;
    }
    return std::string_view::npos;
}

// UTF-16 and UTF-32 text from an editor: by its mark, or by the zero bytes every ASCII character has.
const char* wideEncoding(std::string_view bytes) {
    auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    // UTF-32 must be tried before UTF-16, since FF FE 00 00 also starts with FF FE. The sv suffix
    // keeps the zero bytes in the marks.
    if (startsWith("\xFF\xFE\0\0"sv) || startsWith("\0\0\xFE\xFF"sv)) return "UTF-32";
    if (startsWith("\xFF\xFE"sv) || startsWith("\xFE\xFF"sv)) return "UTF-16";
    // Without a mark, "A" is 41 00 00 00 here but 41 00 in UTF-16, so the longer pattern goes
    // first.
    if (bytes.size() >= 4 && bytes[0] != 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0)
        return "UTF-32";
    if (bytes.size() >= 2 && ((bytes[0] != 0 && bytes[1] == 0) || (bytes[0] == 0 && bytes[1] != 0)))
        return "UTF-16";
    return nullptr;
}

} // namespace

Position positionAt(std::string_view text, size_t offset) {
    Position position;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else if (!isContinuation(static_cast<unsigned char>(text[i]))) {
            ++position.column;
        }
    }
    return position;
}

Result<SourceText> normaliseSourceText(std::string bytes) {
    if (const char* encoding = wideEncoding(bytes))
        return Error{std::string("the file is saved as ") + encoding +
                     "; save it as UTF-8 (without a byte-order mark)"};
    SourceText source;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        source.hadByteOrderMark = true;
        bytes.erase(0, 3);
    }
    if (const size_t bad = firstInvalidUtf8(bytes); bad != std::string::npos) {
        const Position at = positionAt(bytes, bad);
        return Error{"the file is not UTF-8 (line " + std::to_string(at.line) + ", column " +
                     std::to_string(at.column) + "); save it as UTF-8"};
    }
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A CR without an LF after it stays in the text.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            source.hadCrLf = true;
            continue;
        }
        text.push_back(bytes[i]);
    }
    source.text = std::move(text);
    return source;
}

Result<SourceText> readSourceText(const std::filesystem::path& path) {
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) return Error{"the file cannot be read: " + bytes.error()};
    return normaliseSourceText(std::move(*bytes));
}

} // namespace amorelle::tool
