/*
 * Finds where each field and array element of a JSON text stands, so that a message about a path
 * can point to a line and column. The JsonPositions constructor runs PositionWalker over the text
 * once and fills the map, from which later lookups are answered. findJsonSyntaxError works apart
 * from this with a real parser and tells whether the text is JSON at all, which the walker takes
 * for granted.
 */
#include "JsonPositions.h"

#include <nlohmann/json.hpp>

namespace amorelle::tool {
namespace {

// Walks a JSON text once, noting the place of every path. It trusts the text to be JSON.
class PositionWalker {
public:
    PositionWalker(std::string_view text, std::map<std::string, Position, std::less<>>& places)
        : text_(text), places_(places) {}

    // Reads one value and leaves at_ behind it, calling itself for nested values. For {"a": [5,
    // 6]} it notes a, a[0] and a[1].
    void value(const std::string& path) {
        skipSpace();
        if (at_ >= text_.size()) return;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            for (;;) {
                skipSpace();
                if (at_ >= text_.size() || text_[at_] == '}') break;
                if (text_[at_] == ',') {
                    ++at_;
                    continue;
                }
                const size_t nameAt = at_;
                const std::string name = string();
                std::string field = path;
                if (!field.empty()) field += '.';
                field += name;
                // The place is the opening quote of the name, not the value. When a name occurs
                // twice, emplace keeps the first place.
                places_.emplace(field, place(nameAt));
                skipSpace();
                if (at_ < text_.size() && text_[at_] == ':') ++at_;
                value(field);
            }
            ++at_;
        } else if (c == '[') {
            ++at_;
            for (size_t index = 0;;) {
                skipSpace();
                if (at_ >= text_.size() || text_[at_] == ']') break;
                if (text_[at_] == ',') {
                    ++at_;
                    continue;
                }
                const std::string element = path + "[" + std::to_string(index++) + "]";
                places_.emplace(element, place(at_));
                value(element);
            }
            ++at_;
        } else if (c == '"') {
            string();
        } else {
            while (at_ < text_.size() &&
                   std::string_view(",]} \t\r\n").find(text_[at_]) == std::string_view::npos)
                ++at_;
        }
    }

private:
    void skipSpace() {
        while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }

    // A string's content as written (escapes kept; field names of these documents have none).
    std::string string() {
        // A backslash takes the next byte with it, so an escaped quote does not end the string.
        // That step can pass the end of the text, hence the std::min.
        const size_t start = ++at_;
        while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
        std::string content(text_.substr(start, std::min(at_, text_.size()) - start));
        ++at_;
        return content;
    }

    // Places are found in text order, so the line count carries on from the last one.
    Position place(size_t offset) {
        // Offsets must not go backwards between calls. Columns count characters: UTF-8
        // continuation bytes add nothing, so a two-byte letter moves the column by one.
        for (; counted_ < offset; ++counted_) {
            if (text_[counted_] == '\n') {
                ++current_.line;
                current_.column = 1;
            } else if ((static_cast<unsigned char>(text_[counted_]) & 0xC0) != 0x80) {
                ++current_.column;
            }
        }
        return current_;
    }

    std::string_view text_;
    std::map<std::string, Position, std::less<>>& places_;
    size_t at_ = 0;
    size_t counted_ = 0;
    Position current_;
};

} // namespace

JsonPositions::JsonPositions(std::string_view text) {
    // The root entry gives the lookup a place to fall back on, even for an empty text.
    places_.emplace("", Position{});
    PositionWalker(text, places_).value("");
}

Position JsonPositions::of(std::string path) const {
    for (;;) {
        // An unknown path gives way to its nearest known parent: "nodes[3].key" is tried first,
        // then "nodes[3]", "nodes" and at last the root.
        if (auto found = places_.find(path); found != places_.end()) return found->second;
        const size_t cut = path.find_last_of(".[");
        if (cut == std::string::npos) return places_.at("");
        path.resize(cut);
    }
}

std::optional<JsonSyntaxError> findJsonSyntaxError(std::string_view text) {
    try {
        // Only whether it parses matters here; the document itself is read elsewhere.
        const nlohmann::json parsed = nlohmann::json::parse(text);
        static_cast<void>(parsed);
        return std::nullopt;
    } catch (const nlohmann::json::parse_error& error) {
        // The parser's sentence after its own "parse error at line L, column C: ".
        std::string what = error.what();
        if (const size_t colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
        // The parser counts bytes from 1, while positionAt is given an offset from 0.
        const size_t offset = error.byte > 0 ? error.byte - 1 : 0;
        return JsonSyntaxError{positionAt(text, offset), what};
    } catch (const nlohmann::json::exception& error) {
        return JsonSyntaxError{Position{}, error.what()};
    }
}

} // namespace amorelle::tool
