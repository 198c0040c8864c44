#include "ContentBuild.h"
#include "ContentCheck.h"

#include "platform/Log.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: amorelle-content build SRC -o OUT\n"
    "       amorelle-content lint [--json] SRC\n"
    "Checks story sources for every content mistake it can find (lint), or checks them\n"
    "and writes the content catalogue: catalog.json and files named by hash (build).\n"
    "Each finding is one line, FILE:LINE:COLUMN: error|warning: what is wrong; how to mend it;\n"
    "--json prints them as a JSON array instead. Warnings do not stop the build.\n";

int fail(const std::string& line) {
    std::fprintf(stderr, "amorelle-content: %s\n", line.c_str());
    return 2;
}

// Prints every finding; true when none is an error.
bool printFindings(const amorelle::tool::ContentCheck& check, bool json) {
    using amorelle::tool::countErrors;
    if (json) {
        std::printf("%s\n", amorelle::tool::findingsJson(check.findings).c_str());
    } else {
        for (const auto& finding : check.findings)
            std::printf("%s\n", amorelle::tool::formatFinding(finding).c_str());
    }
    const size_t errors = countErrors(check.findings);
    const size_t warnings = check.findings.size() - errors;
    if (!json && !check.findings.empty())
        std::fprintf(stderr, "%zu error%s, %zu warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                     warnings == 1 ? "" : "s");
    return errors == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // The text table reader notes skipped lines in the log; here only the findings matter.
    amorelle::Log::setEchoToStderr(false);

    if (args.size() == 2 && args[0] == "lint")
        return printFindings(amorelle::tool::checkContent(std::string(args[1])), false) ? 0 : 1;
    if (args.size() == 3 && args[0] == "lint" && args[1] == "--json")
        return printFindings(amorelle::tool::checkContent(std::string(args[2])), true) ? 0 : 1;

    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") {
        const amorelle::tool::ContentCheck check = amorelle::tool::checkContent(std::string(args[1]));
        if (!printFindings(check, false)) return 1;
        auto summary = amorelle::tool::buildContent(check, std::string(args[3]));
        if (!summary) return fail(summary.error());
        std::printf("%zu assets in %zu files (%zu new, %zu old removed) written to %s\n", summary->assets,
                    summary->files, summary->filesWritten, summary->filesRemoved, std::string(args[3]).c_str());
        return 0;
    }
    return fail(args.empty() ? "no command given (see --help)"
                             : "unknown command or arguments: " + std::string(args[0]) + " (see --help)");
}
