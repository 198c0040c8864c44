/*
 * Turns findings into text for people or JSON for programs, and counts the errors among them; both
 * outputs take the severity's word from severityName.
 */
#include "Finding.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace amorelle::tool {
namespace {

const char* severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

} // namespace

std::string formatFinding(const Finding& finding) {
    std::string line = finding.file + ":" + std::to_string(finding.at.line) + ":" +
                       std::to_string(finding.at.column) + ": " + severityName(finding.severity) + ": " +
                       finding.what;
    // Without a mend, the separator is left out as well.
    if (!finding.mend.empty()) line += "; " + finding.mend;
    return line;
}

std::string findingsJson(const std::vector<Finding>& findings) {
    // Made an array explicitly, so that no findings give "[]" and not "null".
    nlohmann::json list = nlohmann::json::array();
    for (const Finding& finding : findings)
        list.push_back({{"file", finding.file},
                        {"line", finding.at.line},
                        {"column", finding.at.column},
                        {"severity", severityName(finding.severity)},
                        {"message", finding.what},
                        {"mend", finding.mend}});
    return list.dump(1);
}

size_t countErrors(const std::vector<Finding>& findings) {
    return static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                             [](const Finding& f) { return f.severity == Severity::Error; }));
}

} // namespace amorelle::tool
