#pragma once

#include "SourceText.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace amorelle::tool {

// Where each field and list element of a JSON document stands, by the path the strict readers use
// in their problems ("caseNodes[2].caseVariants[0].price"; the document itself is ""). A field's place
// is its name, an element's place is its first character.
class JsonPositions {
public:
    // The document must be JSON (see findJsonSyntaxError); a text that is not gives what it could read.
    explicit JsonPositions(std::string_view text);

    // The place of the path, or of the nearest enclosing path that has one.
    Position of(std::string path) const;

private:
    std::map<std::string, Position, std::less<>> places_;
};

struct JsonSyntaxError {
    Position at;
    std::string what;
};

// The first place where the text is not JSON, with the parser's sentence.
std::optional<JsonSyntaxError> findJsonSyntaxError(std::string_view text);

} // namespace amorelle::tool
