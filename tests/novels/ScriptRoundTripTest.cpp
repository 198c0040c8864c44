// The demo novels written as story scripts build the very catalogue the JSON episodes build.

#include "support/TempDataDir.h"

#include "ContentBuild.h"
#include "ContentCheck.h"
#include "ContentConvert.h"
#include "StoryScript.h"

#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <map>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

const fs::path novelsDir = fs::path(AMORELLE_SOURCE_DIR) / "novels";

std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = readWholeFile(entry.path()).value();
    return files;
}

void build(const fs::path& sources, const fs::path& output) {
    const ContentCheck check = checkContent(sources);
    for (const Finding& finding : check.findings)
        if (finding.severity == Severity::Error) ADD_FAILURE() << formatFinding(finding);
    auto built = buildContent(check, output);
    ASSERT_TRUE(built.ok()) << built.error();
}

TEST(ScriptRoundTrip, ConvertedNovelsBuildTheSameCatalogueByteForByte) {
    testing::TempDataDir dir;
    const fs::path scripts = dir.path() / "scripts";
    auto converted = convertSources(novelsDir, scripts);
    ASSERT_TRUE(converted.ok()) << converted.error();
    EXPECT_EQ(*converted, 6u);
    EXPECT_TRUE(fs::exists(scripts / "n1/ep1" / storyScriptName));
    EXPECT_FALSE(fs::exists(scripts / "n1/ep1/graph.json"));

    const std::string lock = readWholeFile(scripts / "n1/ep1" / storyLockName).value();
    build(novelsDir, dir.path() / "from-json");
    build(scripts, dir.path() / "from-scripts");
    const auto fromJson = filesOf(dir.path() / "from-json");
    const auto fromScripts = filesOf(dir.path() / "from-scripts");
    EXPECT_EQ(fromJson.size(), fromScripts.size());
    for (const auto& [name, bytes] : fromJson) {
        const auto other = fromScripts.find(name);
        ASSERT_NE(other, fromScripts.end()) << name << " is missing from the scripts' catalogue";
        EXPECT_TRUE(other->second == bytes) << name << " differs";
    }
    EXPECT_EQ(readWholeFile(scripts / "n1/ep1" / storyLockName).value(), lock)
        << "building a fresh conversion leaves its locks as they are";
}

TEST(ScriptRoundTrip, ConvertRefusesAFolderThatIsNotNew) {
    testing::TempDataDir dir;
    fs::create_directories(dir.path() / "taken");
    ASSERT_TRUE(writeFileAtomically(dir.path() / "taken" / "note.txt", "x").ok());
    auto converted = convertSources(novelsDir, dir.path() / "taken");
    ASSERT_FALSE(converted.ok());
    EXPECT_NE(converted.error().find("not empty"), std::string::npos) << converted.error();
}

} // namespace
} // namespace amorelle::tool
