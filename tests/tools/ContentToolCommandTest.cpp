/*
 * Runs the built content tool as a separate process and checks what a user would meet: its exit
 * status, its printed text and the files it leaves. Tests that need altered input copy the fixture
 * novel into a temporary folder, change the copy and point the tool at it, so the fixture stays as
 * it was. The statuses checked form one scheme: 0 for success, even with warnings, 1 for errors in
 * the content, and 2 for a request that cannot be carried out, such as bad arguments or an episode
 * that does not exist.
 */
#include "support/NovelFolders.h"
#include "support/TempDataDir.h"

#include "platform/FileIO.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

using amorelle::testing::fixtureNovel;

struct ToolRun {
    // The exit status, or -1 when the process did not end by exiting, for example when a signal
    // stopped it.
    int status;
    std::string output;
};

// Runs the tool with the arguments, its standard output and error together.
ToolRun tool(const std::string& arguments) {
    // The line goes through the shell, so callers put paths in single quotes to keep any spaces;
    // the program's own path is quoted here for the same reason.
    const std::string command = std::string("'") + AMORELLE_CONTENT_TOOL + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    // fread returns 0 at the end of the stream, which ends the loop. Reading to the end before
    // pclose matters, since a tool still writing would otherwise meet a closed pipe.
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ContentToolCommand, LintOfCleanSourcesSucceedsSilently) {
    const ToolRun run = tool("lint '" + fixtureNovel.string() + "'");
    EXPECT_EQ(run.status, 0);
    // The output includes standard error, so an empty string means that neither stream got a word.
    EXPECT_EQ(run.output, "");
}

TEST(ContentToolCommand, LintOfBrokenSourcesPrintsEachErrorAndFails) {
    amorelle::testing::TempDataDir dir;
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    fs::remove(sources / "n1/sounds/door.wav");
    const ToolRun run = tool("lint '" + sources.string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.output.find(
            "n1/ep1/graph.json:5:66: error: node 4: the sound 'door' is not among the episode's sounds; write one of "
            "theme, or add the sound\n"),
        std::string::npos)
        << run.output;

    // Build has to stop on the same error without writing a catalogue.
    const ToolRun build = tool("build '" + sources.string() + "' -o '" + (dir.path() / "out").string() + "'");
    EXPECT_EQ(build.status, 1);
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "catalog.json"));
}

TEST(ContentToolCommand, JsonListsTheFindingsForEditors) {
    amorelle::testing::TempDataDir dir;
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    fs::remove(sources / "n1/sounds/door.wav");
    const ToolRun run = tool("lint --json '" + sources.string() + "' 2>/dev/null");
    EXPECT_EQ(run.status, 1);
    // parse throws if the captured text is anything but one JSON value, so stray messages around
    // the list fail the test as well.
    const nlohmann::json findings = nlohmann::json::parse(run.output);
    // Fatal, because the lines below index the first finding.
    ASSERT_EQ(findings.size(), 1u) << run.output;
    EXPECT_EQ(findings[0]["file"], "n1/ep1/graph.json");
    EXPECT_EQ(findings[0]["line"], 5);
    EXPECT_EQ(findings[0]["column"], 66);
    EXPECT_EQ(findings[0]["severity"], "error");
    // The text form prints this advice after the semicolon; here it has a field of its own.
    EXPECT_EQ(findings[0]["mend"], "write one of theme, or add the sound");
}

TEST(ContentToolCommand, WarningsAloneDoNotStopTheBuild) {
    amorelle::testing::TempDataDir dir;
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    const std::string table = amorelle::readWholeFile(sources / "n1/ep1/text.tsv").value();
    // The three bytes are the UTF-8 byte-order mark. The table behind them is unchanged, so the
    // mark is the one thing to warn about.
    ASSERT_TRUE(amorelle::writeFileAtomically(sources / "n1/ep1/text.tsv", "\xEF\xBB\xBF" + table).ok());
    const ToolRun lint = tool("lint '" + sources.string() + "'");
    EXPECT_EQ(lint.status, 0);
    EXPECT_NE(lint.output.find("n1/ep1/text.tsv:1:1: warning: the file starts with a byte-order mark"),
              std::string::npos)
        << lint.output;
    const ToolRun build = tool("build '" + sources.string() + "' -o '" + (dir.path() / "out").string() + "'");
    EXPECT_EQ(build.status, 0) << build.output;
}

TEST(ContentToolCommand, BuildWritesTheCatalogue) {
    amorelle::testing::TempDataDir dir;
    const ToolRun run =
        tool("build '" + fixtureNovel.string() + "' -o '" + (dir.path() / "out").string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "catalog.json"));
}

TEST(ContentToolCommand, BadArgumentsFailWithOneLine) {
    // In turn: no command, an unknown command, a build without its -o folder, and a lint without
    // sources.
    for (const char* arguments : {"", "publish x", "build x", "lint"}) {
        const ToolRun run = tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_EQ(tool("--help").status, 0);
}

TEST(ContentToolCommand, WalkReportsEachEpisodeAndFailsOnADeadEnd) {
    const ToolRun clean = tool("walk '" + fixtureNovel.string() + "'");
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_NE(clean.output.find("n1_ep1: "), std::string::npos) << clean.output;

    amorelle::testing::TempDataDir dir;
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    const fs::path graph = sources / "n1/ep1/graph.json";
    std::string text = amorelle::readWholeFile(graph).value();
    // The music change leads back to itself: whoever drinks tea never leaves it.
    const std::string exit = R"("nodeId": 7, "outNodesids": [8])";
    // If the fixture no longer holds this exact text, find gives npos and replace throws, so the
    // test cannot go on with an unchanged graph.
    text.replace(text.find(exit), exit.size(), R"("nodeId": 7, "outNodesids": [7])");
    ASSERT_TRUE(amorelle::writeFileAtomically(graph, text).ok());
    const ToolRun stuck = tool("walk '" + sources.string() + "' n1 1");
    EXPECT_EQ(stuck.status, 1);
    EXPECT_NE(stuck.output.find(": error: nodes 7 go round without a way to the end; give the loop an out"),
              std::string::npos)
        << stuck.output;
}

TEST(ContentToolCommand, GraphDrawsTheEpisodeOrSaysWhatIsMissing) {
    amorelle::testing::TempDataDir dir;
    const fs::path svg = dir.path() / "ep1.svg";
    const ToolRun drawn = tool("graph '" + fixtureNovel.string() + "' n1 1 -o '" + svg.string() + "'");
    // Fatal, because the picture is read from disk next.
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    const std::string picture = amorelle::readWholeFile(svg).value();
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_NE(picture.find("choice"), std::string::npos) << "the choice node is drawn";
    EXPECT_FALSE(fs::exists(svg.string() + ".dot")) << "the Graphviz document is not left behind";

    // An absent episode is treated like a bad argument: status 2 and a single line.
    const ToolRun missing = tool("graph '" + fixtureNovel.string() + "' n1 4 -o '" + svg.string() + "'");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("no episode 4"), std::string::npos) << missing.output;
    EXPECT_EQ(std::count(missing.output.begin(), missing.output.end(), '\n'), 1) << missing.output;
}

TEST(ContentToolCommand, AScriptEpisodeIsCheckedAtItsLinesAndItsLockWrittenByBuildOnly) {
    amorelle::testing::TempDataDir dir;
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    const fs::path episode = sources / "n1/ep1";
    const ToolRun converted =
        tool("convert '" + fixtureNovel.string() + "' -o '" + (dir.path() / "scripts").string() + "'");
    ASSERT_EQ(converted.status, 0) << converted.output;
    // The copy now holds the episode as a script alone. Only the story file is taken from the
    // converted folder, so a lock found beside it later was written by the tool's run on these
    // sources.
    fs::remove(episode / "graph.json");
    fs::remove(episode / "text.tsv");
    std::string script = amorelle::readWholeFile(dir.path() / "scripts/n1/ep1/episode.story").value();
    ASSERT_TRUE(
        amorelle::writeFileAtomically(episode / "episode.story", script + "sveta: Привет | Hi\n").ok());

    const ToolRun lint = tool("lint '" + sources.string() + "'");
    EXPECT_EQ(lint.status, 1);
    const int lastLine = static_cast<int>(std::count(script.begin(), script.end(), '\n')) + 1;
    EXPECT_NE(lint.output.find("n1/ep1/episode.story:" + std::to_string(lastLine) +
                               ":1: error: no person is named 'sveta'; the speakers here are"),
              std::string::npos)
        << lint.output;

    // A mistake lint finds in the compiled graph is reported at the script's line too.
    ASSERT_TRUE(
        amorelle::writeFileAtomically(episode / "episode.story", script + "* MakeSound nosuch\n").ok());
    const ToolRun sound = tool("lint '" + sources.string() + "'");
    EXPECT_EQ(sound.status, 1);
    EXPECT_NE(sound.output.find("n1/ep1/episode.story:" + std::to_string(lastLine) + ":1: error: "),
              std::string::npos)
        << sound.output;
    EXPECT_NE(sound.output.find("nosuch"), std::string::npos) << sound.output;

    // Build fails on errors, so the script is put back without a mistake before the lock is looked
    // for.
    ASSERT_TRUE(amorelle::writeFileAtomically(episode / "episode.story", script).ok());
    EXPECT_EQ(tool("lint '" + sources.string() + "'").status, 0);
    EXPECT_FALSE(fs::exists(episode / "episode.lock")) << "lint writes nothing";
    const ToolRun build = tool("build '" + sources.string() + "' -o '" + (dir.path() / "out").string() + "'");
    EXPECT_EQ(build.status, 0) << build.output;
    // The lock lands beside the script in the sources, not in the output folder.
    EXPECT_TRUE(fs::exists(episode / "episode.lock")) << "build keeps the ids it gave";
}

} // namespace
