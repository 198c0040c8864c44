// The demo novels are story scripts. Written out as the JSON episodes the build ships and converted back,
// they build the very catalogue they build as they stand.

#include "support/NovelFolders.h"
#include "support/TempDataDir.h"

#include "ContentBuild.h"
#include "ContentCheck.h"
#include "ContentConvert.h"
#include "ContentSources.h"
#include "StoryScript.h"

#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <map>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

using testing::novelsDir;

std::map<std::string, std::string> filesOf(const fs::path& folder) {
    // Keys are paths relative to the folder, with forward slashes, so builds in different folders
    // can be compared name by name. Empty folders leave no trace.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = readWholeFile(entry.path()).value();
    return files;
}

void build(const fs::path& sources, const fs::path& output) {
    const ContentCheck check = checkContent(sources);
    // Only errors fail the test here; warnings are let through. The build is tried even after an
    // error, so its own message is reported as well.
    for (const Finding& finding : check.findings)
        if (finding.severity == Severity::Error) ADD_FAILURE() << formatFinding(finding);
    auto built = buildContent(check, output);
    ASSERT_TRUE(built.ok()) << built.error();
}

// A copy of the sources with every scripted episode written as graph.json and text.tsv, as it ships.
void writeAsJson(const fs::path& sources, const fs::path& copy) {
    // Everything is copied first, so pictures and other sources stay the same and only the
    // episodes' written form changes.
    fs::copy(sources, copy, fs::copy_options::recursive);
    std::vector<Finding> layout;
    const ContentSources scanned = scanSources(sources, layout);
    for (const NovelSources& novel : scanned.novels)
        for (const EpisodeSources& episode : novel.episodes) {
            ASSERT_TRUE(episode.script) << episode.tag << " is not written as a script";
            // The scan keeps the JSON it made from a script in generated; that text is what gets
            // written out below.
            ASSERT_TRUE(episode.graph && episode.graph->generated) << episode.tag;
            const fs::path folder = copy / fs::path(episode.script->relative).parent_path();
            ASSERT_TRUE(writeFileAtomically(folder / "graph.json", *episode.graph->generated).ok());
            ASSERT_TRUE(writeFileAtomically(folder / "text.tsv", *episode.text->generated).ok());
            // The script and its lock go, so the copy's episode is left with its JSON form alone.
            fs::remove(folder / storyScriptName);
            fs::remove(folder / storyLockName);
        }
}

// Three source trees are built: the novels as they stand, their JSON copy, and the scripts
// converted from that copy. The first build is the reference for the other two.
TEST(ScriptRoundTrip, TheNovelsWrittenAsJsonAndConvertedBackBuildTheSameCatalogueByteForByte) {
    testing::TempDataDir dir;
    const fs::path json = dir.path() / "json";
    writeAsJson(novelsDir, json);
    const fs::path scripts = dir.path() / "scripts";
    auto converted = convertSources(json, scripts);
    ASSERT_TRUE(converted.ok()) << converted.error();
    // One for each demo episode: three of novel 1, two of novel 2 and one of novel 3.
    EXPECT_EQ(*converted, 6u);
    EXPECT_TRUE(fs::exists(scripts / "n1/ep1" / storyScriptName));
    EXPECT_FALSE(fs::exists(scripts / "n1/ep1/graph.json"));

    // Read before any build runs, so that the last check can tell whether building the scripts
    // rewrote the lock.
    const std::string lock = readWholeFile(scripts / "n1/ep1" / storyLockName).value();
    build(novelsDir, dir.path() / "from-novels");
    build(json, dir.path() / "from-json");
    build(scripts, dir.path() / "from-scripts");
    const auto fromNovels = filesOf(dir.path() / "from-novels");
    for (const char* other : {"from-json", "from-scripts"}) {
        SCOPED_TRACE(other);
        const auto built = filesOf(dir.path() / other);
        // The loop below looks only for the reference's files, so an extra file would show up in
        // this count alone.
        EXPECT_EQ(built.size(), fromNovels.size());
        for (const auto& [name, bytes] : fromNovels) {
            const auto found = built.find(name);
            ASSERT_NE(found, built.end()) << name << " is missing";
            // EXPECT_TRUE keeps a mismatch from printing the whole contents of both files, as
            // EXPECT_EQ would.
            EXPECT_TRUE(found->second == bytes) << name << " differs";
        }
    }
    EXPECT_EQ(readWholeFile(scripts / "n1/ep1" / storyLockName).value(), lock)
        << "building a fresh conversion leaves its locks as they are";
}

TEST(ScriptRoundTrip, ConvertRefusesAFolderThatIsNotNew) {
    testing::TempDataDir dir;
    fs::create_directories(dir.path() / "taken");
    // The folder needs something in it, as the refusal expected here is about one that is not
    // empty. Checking the message keeps a failure for some other reason from passing.
    ASSERT_TRUE(writeFileAtomically(dir.path() / "taken" / "note.txt", "x").ok());
    auto converted = convertSources(novelsDir, dir.path() / "taken");
    ASSERT_FALSE(converted.ok());
    EXPECT_NE(converted.error().find("not empty"), std::string::npos) << converted.error();
}

} // namespace
} // namespace amorelle::tool
