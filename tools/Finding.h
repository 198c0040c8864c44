#pragma once

#include "SourceText.h"

#include <string>
#include <vector>

namespace amorelle::tool {

enum class Severity { Error, Warning };

// One problem in the story sources: the file (relative to the source folder, "/" between folders),
// the place in it, what is wrong and how to mend it. Warnings are shown but do not stop the build.
struct Finding {
    std::string file;
    Position at;
    Severity severity = Severity::Error;
    std::string what;
    std::string mend;
};

// FILE:LINE:COLUMN: error|warning: what is wrong; how to mend it
std::string formatFinding(const Finding& finding);
// A JSON array of {file, line, column, severity, message, mend}, for editors.
std::string findingsJson(const std::vector<Finding>& findings);

size_t countErrors(const std::vector<Finding>& findings);

} // namespace amorelle::tool
