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
    "       amorelle-content lint SRC\n"
    "Checks story sources for every content error it can find (lint), or checks them\n"
    "and writes the content catalogue: catalog.json and files named by hash (build).\n";

int fail(const std::string& line) {
    std::fprintf(stderr, "amorelle-content: %s\n", line.c_str());
    return 2;
}

// Prints every finding; true when there were none.
bool printFindings(const amorelle::tool::ContentCheck& check) {
    for (const auto& finding : check.findings) {
        std::string line = finding.file;
        if (!finding.where.empty()) line += ": " + finding.where;
        line += ": " + finding.message;
        std::printf("%s\n", line.c_str());
    }
    if (!check.findings.empty())
        std::fprintf(stderr, "%zu content error%s\n", check.findings.size(),
                     check.findings.size() == 1 ? "" : "s");
    return check.findings.empty();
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
        return printFindings(amorelle::tool::checkContent(std::string(args[1]))) ? 0 : 1;

    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") {
        const amorelle::tool::ContentCheck check = amorelle::tool::checkContent(std::string(args[1]));
        if (!printFindings(check)) return 1;
        auto summary = amorelle::tool::buildContent(check, std::string(args[3]));
        if (!summary) return fail(summary.error());
        std::printf("%zu assets in %zu files (%zu new) written to %s\n", summary->assets, summary->files,
                    summary->filesWritten, std::string(args[3]).c_str());
        return 0;
    }
    return fail(args.empty() ? "no command given (see --help)"
                             : "unknown command or arguments: " + std::string(args[0]) + " (see --help)");
}
