/*
 * Turns one command line into one call of the content tools, and the result into an exit status: 0
 * for success, 1 when the content itself has errors or dead ends, 2 when the command could not be
 * carried out. Each command is matched by its exact word, argument count and option position, and
 * a matching block returns before the next is tried. What matches nothing falls through to the
 * failure at the end of main. Results go to stdout, while failure lines and the error tally go to
 * stderr.
 */
#include "ContentBuild.h"
#include "ContentCheck.h"
#include "ContentConvert.h"
#include "EpisodeGraphDrawing.h"
#include "StoryWalk.h"

#include "platform/Log.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: amorelle-content build SRC -o OUT\n"
    "       amorelle-content lint [--json] SRC\n"
    "       amorelle-content convert SRC -o OUT\n"
    "       amorelle-content walk SRC [NOVEL [EPISODE]]\n"
    "       amorelle-content graph SRC NOVEL EPISODE -o FILE.svg\n"
    "Checks story sources for every content mistake it can find (lint), or checks them\n"
    "and writes the content catalogue: catalog.json and files named by hash (build).\n"
    "Each finding is one line, FILE:LINE:COLUMN: error|warning: what is wrong; how to mend it;\n"
    "--json prints them as a JSON array instead. Warnings do not stop the build.\n"
    "convert copies SRC to the new folder OUT with every episode written as a story script.\n"
    "walk follows every way through every episode (NOVEL as n1, EPISODE as 1), carrying the story\n"
    "parameters from episode to episode, and reports dead ends, unreached nodes, endings, words and\n"
    "the dearest path in crystals; it exits 1 on a dead end. graph draws an episode with Graphviz.\n";

// "3" as an episode number; none for anything else.
std::optional<int> episodeNumber(std::string_view text) {
    // These tests also keep std::stoi from throwing: digits only means it always finds a number,
    // and four of them reach 9999 at most. "12" and "0012" both give 12, while "-1", "1a" and
    // "12345" give none.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int number = std::stoi(std::string(text));
    return number > 0 ? std::optional<int>(number) : std::nullopt;
}

// Returns the status as well as printing, so main can leave with "return fail(...)".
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
    // Whatever is not an error counts as a warning, so three findings with one error print "1
    // error, 2 warnings".
    const size_t warnings = check.findings.size() - errors;
    // The tally goes to stderr, so stdout holds nothing but finding lines for a program that reads
    // them.
    if (!json && !check.findings.empty())
        std::fprintf(stderr, "%zu error%s, %zu warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                     warnings == 1 ? "" : "s");
    return errors == 0;
}

} // namespace

int main(int argc, char** argv) {
    // The views point into argv, which outlives them; they are copied to std::string where a call
    // needs an owned or null-terminated text.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // The text table reader notes skipped lines in the log; here only the findings matter.
    amorelle::Log::setEchoToStderr(false);

    if (args.size() == 2 && args[0] == "lint")
        return printFindings(amorelle::tool::checkContent(std::string(args[1])), false) ? 0 : 1;
    // The option has to stand before SRC; "lint SRC --json" matches neither form and ends with
    // status 2.
    if (args.size() == 3 && args[0] == "lint" && args[1] == "--json")
        return printFindings(amorelle::tool::checkContent(std::string(args[2])), true) ? 0 : 1;

    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") {
        const amorelle::tool::ContentCheck check = amorelle::tool::checkContent(std::string(args[1]));
        // An error ends the command before buildContent runs, so a failed check writes nothing to
        // OUT. Warnings are printed and the build goes on.
        if (!printFindings(check, false)) return 1;
        auto summary = amorelle::tool::buildContent(check, std::string(args[3]));
        if (!summary) return fail(summary.error());
        std::printf("%zu assets in %zu files (%zu new, %zu old removed) written to %s\n", summary->assets,
                    summary->files, summary->filesWritten, summary->filesRemoved,
                    std::string(args[3]).c_str());
        return 0;
    }
    if (args.size() == 4 && args[0] == "convert" && args[2] == "-o") {
        auto converted = amorelle::tool::convertSources(std::string(args[1]), std::string(args[3]));
        if (!converted) return fail(converted.error());
        std::printf("%zu episodes written as story scripts in %s\n", *converted,
                    std::string(args[3]).c_str());
        return 0;
    }

    if (args.size() >= 2 && args.size() <= 4 && args[0] == "walk") {
        const std::string novel = args.size() >= 3 ? std::string(args[2]) : "";
        // 0 means that no episode was given. It cannot be typed, because episodeNumber refuses it:
        // "walk SRC n1 0" fails instead of being taken for a walk without an episode.
        std::optional<int> episode = args.size() == 4 ? episodeNumber(args[3]) : std::optional<int>(0);
        // Only a fourth argument can leave the number empty, so args[3] exists here.
        if (!episode) return fail("the episode is a number counted from 1: " + std::string(args[3]));
        std::vector<amorelle::tool::Finding> findings;
        const auto walks = amorelle::tool::walkSources(std::string(args[1]), novel, *episode, findings);
        for (const auto& finding : findings)
            std::printf("%s\n", amorelle::tool::formatFinding(finding).c_str());
        std::fputs(amorelle::tool::describeWalk(walks).c_str(), stdout);
        // Any finding from walkSources gives status 1, whatever its severity, unlike lint, where
        // warnings pass. From the episodes only hasDeadEnd counts, so unreached nodes in an
        // EpisodeWalk do not change the status by themselves.
        bool deadEnd = !findings.empty();
        for (const auto& walk : walks)
            for (const auto& episodeWalk : walk.episodes) deadEnd |= episodeWalk.hasDeadEnd();
        return deadEnd ? 1 : 0;
    }

    if (args.size() == 6 && args[0] == "graph" && args[4] == "-o") {
        std::optional<int> episode = episodeNumber(args[3]);
        if (!episode) return fail("the episode is a number counted from 1: " + std::string(args[3]));
        std::vector<amorelle::tool::Finding> findings;
        const std::string dot = amorelle::tool::episodeDotFromSources(
            std::string(args[1]), std::string(args[2]), *episode, findings);
        // One finding is enough to stop before drawSvg is called. Only the first is shown, and the
        // status is 2 rather than the 1 that walk gives.
        if (!findings.empty()) return fail(amorelle::tool::formatFinding(findings.front()));
        auto drawn = amorelle::tool::drawSvg(dot, std::string(args[5]));
        if (!drawn) return fail(drawn.error());
        std::printf("%s\n", std::string(args[5]).c_str());
        return 0;
    }

    // A known command with the wrong number of arguments also lands here: "build SRC" is reported
    // under the word "build". args[0] is read only when there is one.
    return fail(args.empty() ? "no command given (see --help)"
                             : "unknown command or arguments: " + std::string(args[0]) + " (see --help)");
}
