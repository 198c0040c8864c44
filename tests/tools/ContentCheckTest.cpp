#include "ContentCheck.h"

#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include "platform/FileIO.h"

#include <gtest/gtest.h>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

const fs::path fixtureNovel = fs::path(AMORELLE_FIXTURES_DIR) / "content" / "novel";

// One change that breaks the fixture novel: a text replaced inside a file, a whole file written, or
// (with neither) the file removed.
struct Edit {
    std::string file;
    std::string from;
    std::string to;
    bool replaceWhole = false;
};

struct BrokenNovel {
    std::string name;
    std::vector<Edit> edits;
    std::string file;
    std::string where;
    std::string message;
};

void PrintTo(const BrokenNovel& novel, std::ostream* out) {
    *out << novel.name;
}

void apply(const fs::path& root, const Edit& edit) {
    const fs::path path = root / edit.file;
    if (edit.from.empty() && edit.to.empty()) {
        ASSERT_TRUE(fs::remove(path)) << edit.file;
        return;
    }
    std::string text = edit.replaceWhole ? edit.to : readWholeFile(path).value();
    if (!edit.replaceWhole) {
        const size_t at = text.find(edit.from);
        ASSERT_NE(at, std::string::npos) << edit.from << " not in " << edit.file;
        text.replace(at, edit.from.size(), edit.to);
    }
    ASSERT_TRUE(writeFileAtomically(path, text).ok());
}

class ContentLint : public ::testing::TestWithParam<BrokenNovel> {
protected:
    fs::path copyOfFixture() {
        const fs::path root = dir.path() / "novels";
        fs::copy(fixtureNovel, root, fs::copy_options::recursive);
        return root;
    }

    testing::LogCapture log;
    testing::TempDataDir dir;
};

TEST(ContentLintFixture, TheFixtureNovelIsClean) {
    testing::LogCapture log;
    const ContentCheck check = checkContent(fixtureNovel);
    for (const Finding& finding : check.findings)
        ADD_FAILURE() << finding.file << ": " << finding.where << ": " << finding.message;
}

TEST_P(ContentLint, ReportsTheErrorOnceWithItsPlace) {
    const fs::path root = copyOfFixture();
    for (const Edit& edit : GetParam().edits) apply(root, edit);
    const ContentCheck check = checkContent(root);
    ASSERT_EQ(check.findings.size(), 1u) << [&] {
        std::string all;
        for (const Finding& finding : check.findings)
            all += finding.file + ": " + finding.where + ": " + finding.message + "\n";
        return all;
    }();
    const Finding& finding = check.findings.front();
    EXPECT_EQ(finding.file, GetParam().file);
    EXPECT_EQ(finding.where, GetParam().where);
    EXPECT_NE(finding.message.find(GetParam().message), std::string::npos) << finding.message;
}

const std::string graph = "n1/ep1/graph.json";
const std::string table = "n1/ep1/text.tsv";

INSTANTIATE_TEST_SUITE_P(
    BrokenNovels, ContentLint,
    ::testing::Values(
        BrokenNovel{
            "DuplicateNodeId",
            {{graph, R"("caseNodes": [)",
              R"("caseNodes": [{"nodeId": 2, "outNodesids": [3], "key": "k", "caseVariants": [{"text": "option_tea"}]},)"}},
            graph,
            "",
            "choice node 2 repeats the id of line node 2"},
        BrokenNovel{"OutNamingNoNode",
                    {{graph, R"("outNodesids": [8], "actionType")", R"("outNodesids": [9], "actionType")"}},
                    graph,
                    "",
                    "leads to node 9, which does not exist"},
        BrokenNovel{"UnreachableNode",
                    {{graph, R"("actionNodes": [)",
                      R"("actionNodes": [{"nodeId": 9, "outNodesids": [-1], "actionType": "GO_TO"},)"}},
                    graph,
                    "node 9",
                    "no path from the start node reaches"},
        BrokenNovel{"PathThatNeverEnds",
                    {{graph, R"("outNodesids": [-1])", R"("outNodesids": [6])"}},
                    graph,
                    "node 0",
                    "without ever ending"},
        BrokenNovel{"LineKeyMissing",
                    {{table, "line_2\tТы проснулась!\tYou are awake!\n", ""}},
                    graph,
                    "node 2",
                    "the line key 'line_2' is not in n1/ep1/text.tsv"},
        BrokenNovel{"OptionKeyMissing",
                    {{table, "option_tea\tЧай\tTea\n", ""}},
                    graph,
                    "node 3",
                    "the option key 'option_tea' is not in"},
        BrokenNovel{"QuestionKeyWithoutEnglish",
                    {{table, "Что выпить?\tWhat to drink?", "Что выпить?"}},
                    graph,
                    "node 3",
                    "the question key 'question_drink' has no English text"},
        BrokenNovel{"ReactionKeyMissing",
                    {{table, "param_trust\tДоверие\tTrust\n", ""}},
                    graph,
                    "node 3",
                    "the reaction key 'param_trust' is not in"},
        BrokenNovel{"PersonMissing",
                    {{graph, R"("personId": 2)", R"("personId": 3)"}},
                    graph,
                    "node 2",
                    "person 3 speaks but is not among the episode's persons"},
        BrokenNovel{"SpriteMissing",
                    {{"n1/persons/masha.json", "../art/masha.png", "../art/mascha.png"}},
                    "n1/persons/masha.json",
                    "sprite",
                    "the picture '../art/mascha.png' does not exist"},
        BrokenNovel{"SpriteOutsideTheSources",
                    {{"n1/items/key.json", "../art/key.png", "../../../key.png"}},
                    "n1/items/key.json",
                    "sprite",
                    "does not exist in the story sources"},
        BrokenNovel{"SoundMissing",
                    {{graph, R"("StringParametr": "door")", R"("StringParametr": "bell")"}},
                    graph,
                    "node 4",
                    "the sound 'bell' is not among the episode's sounds"},
        BrokenNovel{"BackgroundMissing",
                    {{graph, "forest,0.5", "lake.png,0.5"}},
                    graph,
                    "node 0",
                    "the background 'lake' is not in n1/backgrounds"},
        BrokenNovel{"ItemMissing",
                    {{graph, R"("StringParametr": "key")", R"("StringParametr": "coin")"}},
                    graph,
                    "node 5",
                    "the item 'coin' is not among the episode's story items"},
        BrokenNovel{"ItemThatIsNoStoryItem",
                    {{"n1/items/key.json", R"("boolfield": true)", R"("boolfield": false)"}},
                    graph,
                    "node 5",
                    "the item 'key' is not among the episode's story items"},
        BrokenNovel{"ParameterChangeNotANumber",
                    {{graph, "trust,2", "trust,two"}},
                    graph,
                    "node 8",
                    "\"two\" after the comma is not a whole number"},
        BrokenNovel{"PanPositionNotANumber",
                    {{graph, "forest,0.5", "forest,0,5"}},
                    graph,
                    "node 0",
                    "\"0,5\" after the comma is not a pan position"},
        // Playback takes no endless numbers, so the check does not either.
        BrokenNovel{"PanPositionNotFinite",
                    {{graph, "forest,0.5", "forest,inf"}},
                    graph,
                    "node 0",
                    "\"inf\" after the comma is not a pan position"},
        BrokenNovel{"HeroineMissing",
                    {{"n1/persons/alice.json", "", ""}},
                    "n1/ep1",
                    "",
                    "the episode has no heroine"},
        BrokenNovel{
            "HeroineIsNoHeroineRecord",
            {{"n1/persons/alice.json", "",
              R"({"personId": 1, "ru_name": "Алиса", "eng_name": "Alice", "sprite": "../art/alice.png"})",
              true}},
            "n1/persons/alice.json",
            "heroine",
            "is not a heroine record"},
        BrokenNovel{"KeyedBranchWithMoreConditionsThanOuts",
                    {{graph, R"({"key": 0, "cond": "larger"}])",
                      R"({"key": 0, "cond": "larger"}, {"key": 5, "cond": "less"}])"}},
                    graph,
                    "",
                    "branch node 6 has 3 conditions for 2 outs"},
        BrokenNovel{"MisspelledGraphField",
                    {{graph, R"("StringParametr": "door")", R"("StringParameter": "door")"}},
                    graph,
                    "",
                    "StringParameter"},
        BrokenNovel{"NovelTextMissing",
                    {{"loc_nov_desc.tsv", "n1_title\tЛесная тайна\tSecret of the Forest\n", ""}},
                    "catalogue.json",
                    "novel 1",
                    "the novel text key 'n1_title' is not in loc_nov_desc.tsv"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace amorelle::tool
