/*
 * Checks that the content linter finds each known mistake once, at the right file and line, with a
 * helpful message. A table of BrokenNovel rows drives one parameterized test: the fixture novel is
 * copied to a temporary folder, a row's overlay or edits spoil the copy, and the only finding is
 * compared with the row. Three plain tests cover the other side, where sources must give no
 * findings at all. The rows hold exact line numbers and texts of the fixture, so a change to the
 * fixture can ask for changes in the table.
 */
#include "ContentCheck.h"

#include "support/LogCapture.h"
#include "support/NovelFolders.h"
#include "support/TempDataDir.h"

#include "platform/FileIO.h"

#include <gtest/gtest.h>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

using testing::fixtureNovel;
// Each folder holds the files of the fixture novel that one mistake changes, laid out as in the novel.
const fs::path brokenNovels = fs::path(AMORELLE_FIXTURES_DIR) / "tools" / "lint";

// One change to the fixture novel made in the test: a text replaced inside a file, or (with
// neither text) the file removed.
struct Edit {
    // Relative to the root of the copied sources, such as n1/ep1/text.tsv.
    std::string file;
    // Only the first place where this text stands is changed, so it has to be long enough to
    // single out the right one.
    std::string from;
    // Empty with a filled from cuts the text out, as the rows do that drop a whole line, its "\n"
    // included, from the text table.
    std::string to;
};

// One row of the table: how to spoil the fixture novel, and the single finding that must come of
// it. The rows here use either an overlay or edits, not both.
struct BrokenNovel {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    std::string name;
    // A folder of brokenNovels laid over the fixture novel, or none.
    std::string overlay;
    // Applied in order, each to the result of the one before.
    std::vector<Edit> edits;
    // Where the finding must point, which need not be the file that was spoiled. LineKeyMissing
    // cuts a line from text.tsv, but the finding belongs to graph.json, where the key is used. For
    // HeroineMissing it is the episode's folder, n1/ep1.
    std::string file;
    size_t line;
    // Compared exactly, so a warning that turns into an error fails the row.
    Severity severity;
    // Words the finding's line must hold, in this order.
    std::vector<std::string> words;
};

// GoogleTest finds this by the type's namespace and prints the row's name in its messages, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const BrokenNovel& novel, std::ostream* out) {
    *out << novel.name;
}

// Returns nothing because the ASSERT macros need a void function. A failed one leaves only this
// function: the test is marked failed, but the caller goes on.
void apply(const fs::path& root, const Edit& edit) {
    const fs::path path = root / edit.file;
    // Both must be empty. An empty from with a filled to goes on below, where it is found at
    // position 0 and so inserts at the start of the file.
    if (edit.from.empty() && edit.to.empty()) {
        ASSERT_TRUE(fs::remove(path)) << edit.file;
        return;
    }
    std::string text = readWholeFile(path).value();
    const size_t at = text.find(edit.from);
    // An edit that no longer matches the fixture stops here with its text, instead of leaving the
    // novel whole and failing later for want of a finding.
    ASSERT_NE(at, std::string::npos) << edit.from << " not in " << edit.file;
    text.replace(at, edit.from.size(), edit.to);
    ASSERT_TRUE(writeFileAtomically(path, text).ok());
}

// Shown when a count is wrong, so the message lists the findings that came instead of only their
// number.
std::string allOf(const ContentCheck& check) {
    std::string all;
    for (const Finding& finding : check.findings) all += formatFinding(finding) + "\n";
    return all;
}

// Gives each row its own temporary folder and a captured log, so one row's spoiled novel cannot
// reach the next.
class ContentLint : public ::testing::TestWithParam<BrokenNovel> {
protected:
    // Makes the copy anew at each call and expects the folder not to be there yet, so a test calls
    // it once.
    fs::path brokenCopy() {
        const fs::path root = dir.path() / "novels";
        fs::copy(fixtureNovel, root, fs::copy_options::recursive);
        // Laid over the complete copy, so the overlay needs just the files that differ. Without
        // overwrite_existing the copy would throw at the first file that is already there.
        if (!GetParam().overlay.empty())
            fs::copy(brokenNovels / GetParam().overlay, root,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // After the overlay, so that an edit would see the files as the overlay left them.
        for (const Edit& edit : GetParam().edits) apply(root, edit);
        return root;
    }

    testing::LogCapture log;
    testing::TempDataDir dir;
};

// The ground for the whole table: if the fixture had a finding of its own, each row would count
// one too many.
TEST(ContentLintFixture, TheFixtureNovelIsClean) {
    testing::LogCapture log;
    const ContentCheck check = checkContent(fixtureNovel);
    EXPECT_TRUE(check.findings.empty()) << allOf(check);
}

// Holds the repository's own novels to the same rules, so new content that breaks one fails here.
TEST(ContentLintFixture, TheDemoNovelsAreClean) {
    testing::LogCapture log;
    const ContentCheck check = checkContent(fs::path(AMORELLE_SOURCE_DIR) / "novels");
    EXPECT_TRUE(check.findings.empty()) << allOf(check);
}

// A branch on the heroine's look reads what the appearance editor sets.
TEST(ContentLintFixture, BranchOnTheLookIsNoUnsetParameter) {
    testing::LogCapture log;
    testing::TempDataDir dir;
    const fs::path root = dir.path() / "novels";
    fs::copy(fixtureNovel, root, fs::copy_options::recursive);
    // The text after the key singles out the branch's condition, since param_trust also stands
    // elsewhere as a caption key. Nothing in the graph sets clothesNum, so the check must know
    // that name by itself.
    apply(root, {"n1/ep1/graph.json", R"("key": "param_trust", "isKeyable")",
                 R"("key": "clothesNum", "isKeyable")"});
    const ContentCheck check = checkContent(root);
    EXPECT_TRUE(check.findings.empty()) << allOf(check);
}

TEST_P(ContentLint, ReportsTheMistakeOnceAtItsPlace) {
    const ContentCheck check = checkContent(brokenCopy());
    // Exactly one: a mistake must not set off further findings about its consequences. It also has
    // to be fatal, since front() on an empty list is undefined.
    ASSERT_EQ(check.findings.size(), 1u) << allOf(check);
    const Finding& finding = check.findings.front();
    EXPECT_EQ(finding.file, GetParam().file);
    EXPECT_EQ(finding.at.line, GetParam().line) << formatFinding(finding);
    EXPECT_EQ(finding.severity, GetParam().severity) << formatFinding(finding);
    // The words are looked for in the formatted line, the one the tool's user reads, not in the
    // message alone.
    const std::string line = formatFinding(finding);
    // Each word is searched for behind the one before. For CrLfLineEnds, "CR LF" must come first
    // and "; the build ships it with LF" after it, so what is wrong is said before what to do.
    size_t from = 0;
    for (const std::string& word : GetParam().words) {
        const size_t at = line.find(word, from);
        EXPECT_NE(at, std::string::npos) << "'" << word << "' in " << line;
        // After a miss the search stays where it was, so the remaining words are still checked.
        // Adding the word's size to npos would wrap round to a small number.
        if (at != std::string::npos) from = at + word.size();
    }
}

// Compared with the finding's file for equality, so it is spelled the way the check reports it:
// relative to the sources, with forward slashes.
const std::string graph = "n1/ep1/graph.json";
const std::string table = "n1/ep1/text.tsv";
constexpr Severity error = Severity::Error;
// Expected by just two rows, CR LF line ends and the byte-order mark, which the build puts right
// by itself. A UTF-16 table is an error, and its message asks the author to save it as UTF-8.
constexpr Severity warning = Severity::Warning;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    BrokenNovels, ContentLint,
    ::testing::Values(
        // What players would meet on screen.
        BrokenNovel{"PaidOptionWithoutPayVariants", "paid-option-without-pay-variants", {}, graph, 17, error,
                    {"option_coffee", "paid", "\"payVariants\": true", "taken free", "; add"}},
        BrokenNovel{"PaidOptionWithoutPrice", "paid-option-without-price", {}, graph, 17, error,
                    {"option_coffee", "no price", "; add \"price\""}},
        BrokenNovel{"ParameterChangeWithoutCaption", "change-without-caption", {}, graph, 8, error,
                    {"the caption key 'courage' is not in n1/ep1/text.tsv", "; add the line 'courage"}},
        BrokenNovel{"CrLfLineEnds", "crlf-line-ends", {}, table, 1, warning, {"CR LF",
                    "; the build ships it with LF"}},
        BrokenNovel{"ByteOrderMark", "byte-order-mark", {}, table, 1, warning, {"byte-order mark",
                    "; the build takes it off"}},
        BrokenNovel{"Utf16Table", "utf16-table", {}, table, 1, error, {"UTF-16", "; save it as UTF-8"}},
        BrokenNovel{"BranchOnParameterNothingSets", "branch-on-unset-parameter", {}, graph, 20, error,
                    {"node 6", "'param_trsut'", "always 0", "; correct the name", "drink, param_trust"}},
        BrokenNovel{"KeyWrittenTwice", "key-written-twice", {}, table, 7, error,
                    {"'line_1'", "first at line 1", "; keep one"}},
        BrokenNovel{"CataloguePromisesMoreEpisodes", "catalogue-promises-more-episodes", {},
                    "catalogue.json", 12, error,
                    {"promises 3 episodes", "n1 has 1 episode", "; lower the count to 1"}},
        BrokenNovel{"EnglishOfferedButMissing", "english-offered-but-missing", {}, table, 1, error,
                    {"no English texts", "offers n1 in English up to episode 1", "; add the English text"}},
        BrokenNovel{"TabInsideQuotedText", "tab-inside-quoted-text", {}, table, 4, error,
                    {"'option_tea' has 3 texts", "; a text cannot hold a tab"}},
        BrokenNovel{"BackgroundLetterboxed", "background-letterboxed", {}, "n1/backgrounds/forest.png", 1,
                    error,
                    {"the background is 1920×1080 pixels", "1792 pixels high", "; scale it to 1792"}},
        BrokenNovel{"PersonAtHalfSize", "person-at-half-size", {}, "n1/persons/masha.json", 5, error,
                    {"'../art/masha.png' is 300×650 pixels", "600×1300", "; draw or scale it to 600×1300"}},
        BrokenNovel{"ItemTooSmall", "item-too-small", {}, "n1/items/key.json", 5, error,
                    {"'../art/key.png' is 100×100 pixels", "at least 320 pixels"}},
        BrokenNovel{"PosterSqueezed", "poster-squeezed", {}, "catalogue.json", 10, error,
                    {"'pictures/n1_poster.png' is 500×500 pixels", "the poster is 720×1033"}},
        BrokenNovel{"LineTooLongForTheBubble", "line-too-long-for-the-bubble", {}, table, 2, error,
                    {"the Russian text of 'line_2' takes", "lines where the speech bubble holds 7",
                        "; shorten it"}},
        BrokenNovel{"OptionTooLongForItsPill", "option-too-long-for-its-pill", {}, table, 4, error,
                    {"the Russian text of 'option_tea' takes", "lines where the option's pill holds 2"}},
        // Messages that name what exists.
        BrokenNovel{"UnknownEmotionListsTheNames", "unknown-emotion-name", {}, graph, 12, error,
                    {"node 2: unknown name \"Thinking\"", "Default, Happy, Sad, Surprised, Fear, Angry, Thinked"}},
        BrokenNovel{"BrokenLinkReportedOnce", "one-broken-link", {}, graph, 15, error,
                    {"node 3 leads to node 44, which does not exist", "; correct the out"}},
        BrokenNovel{"LoopReportedWithItsNodes", "loop-without-end", {}, graph, 20, error,
                    {"nodes 6, 7, 8", "without ever ending", "; give one of them an out"}},
        BrokenNovel{"RepeatedIdNamesBothPlaces", "repeated-node-id", {}, graph, 12, error,
                    {"repeats the id 1 of the line node at line 11", "; give one"}},
        BrokenNovel{"HeroineMarkRemoved", "heroine-mark-removed", {}, "n1/persons/alice.json", 11, error,
                    {"\"accessories\" is a field of the heroine", "; add \"heroine\": true"}},
        // What the story can only survive.
        BrokenNovel{"ChoiceWithoutOptions", "choice-without-options", {}, graph, 16, error,
                    {"choice node 3 has no options", "; give it"}},
        BrokenNovel{"StartNamingNoNode", "start-naming-no-node", {}, graph, 2, error,
                    {"the start node 40 does not exist", "; set startIndex"}},
        BrokenNovel{"UnknownActionType", "unknown-action-type", {}, graph, 6, error, {"99", "GO_TO"}},
        BrokenNovel{"GraphNotJson", "graph-not-json", {}, graph, 11, error, {"not JSON"}},
        // Mistakes made by one small edit.
        BrokenNovel{"OutNamingNoNode", "", {{graph, R"("outNodesids": [8], "actionType")",
                    R"("outNodesids": [9], "actionType")"}},
                    graph, 7, error, {"node 7 leads to node 9, which does not exist"}},
        BrokenNovel{"UnreachableNode", "",
                    {{graph, R"("actionNodes": [)",
                        R"("actionNodes": [{"nodeId": 9, "outNodesids": [-1], "actionType": "GO_TO"},)"}},
                    graph, 3, error, {"no path from the start node reaches node 9"}},
        BrokenNovel{"LineKeyMissing", "", {{table, "line_2\tТы проснулась!\tYou are awake!\n", ""}}, graph,
                    12, error,
                    {"the line key 'line_2' is not in n1/ep1/text.tsv"}},
        BrokenNovel{"OptionKeyMissing", "", {{table, "option_tea\tЧай\tTea\n", ""}}, graph, 16, error,
                    {"the option key 'option_tea' is not in"}},
        BrokenNovel{"QuestionKeyWithoutEnglish", "", {{table, "Что выпить?\tWhat to drink?",
                    "Что выпить?"}}, table, 3,
                    error, {"'question_drink' has no English text"}},
        BrokenNovel{"ReactionCaptionMissing", "", {{table, "param_trust\tДоверие\tTrust\n", ""}}, graph, 17,
                    error,
                    {"the caption key 'param_trust' is not in"}},
        BrokenNovel{"PersonMissing", "", {{graph, R"("personId": 2)", R"("personId": 3)"}}, graph, 12, error,
                    {"person 3 speaks but is not among the episode's persons", "1, 2"}},
        BrokenNovel{"SpriteMissing", "", {{"n1/persons/masha.json", "../art/masha.png", "../art/mascha.png"}},
                    "n1/persons/masha.json", 5, error, {"the picture '../art/mascha.png' does not exist"}},
        BrokenNovel{"SpriteOutsideTheSources", "", {{"n1/items/key.json", "../art/key.png",
                    "../../../key.png"}},
                    "n1/items/key.json", 5, error, {"does not exist in the story sources"}},
        BrokenNovel{"SoundMissing", "", {{graph, R"("StringParametr": "door")",
                    R"("StringParametr": "bell")"}}, graph,
                    5, error, {"the sound 'bell' is not among the episode's sounds", "door, theme"}},
        BrokenNovel{"BackgroundMissing", "", {{graph, "forest,0.5", "lake.png,0.5"}}, graph, 4, error,
                    {"the background 'lake' is not in n1/backgrounds", "forest, room"}},
        BrokenNovel{"ItemMissing", "", {{graph, R"("StringParametr": "key")",
                    R"("StringParametr": "coin")"}}, graph, 6,
                    error, {"the item 'coin' is not among the episode's story items", "key"}},
        BrokenNovel{"ItemThatIsNoStoryItem", "", {{"n1/items/key.json", R"("boolfield": true)",
                    R"("boolfield": false)"}},
                    graph, 6, error, {"the item 'key' is not among the episode's story items"}},
        BrokenNovel{"ParameterChangeNotANumber", "", {{graph, "trust,2", "trust,two"}}, graph, 8, error,
                    {"\"two\" after the comma is not a whole number"}},
        BrokenNovel{"PanPositionNotANumber", "", {{graph, "forest,0.5", "forest,0,5"}}, graph, 4, error,
                    {"\"0,5\" after the comma is not a pan position"}},
        // Playback takes no endless numbers, so the check does not either.
        BrokenNovel{"PanPositionNotFinite", "", {{graph, "forest,0.5", "forest,inf"}}, graph, 4, error,
                    {"\"inf\" after the comma is not a pan position"}},
        BrokenNovel{"HeroineMissing", "", {{"n1/persons/alice.json", "", ""}}, "n1/ep1", 1, error,
                    {"the episode has no heroine"}},
        BrokenNovel{"HeroineIsNoHeroineRecord", "",
                    {{"n1/persons/alice.json", "\"heroine\": true", "\"heroine\": false"}},
                    "n1/persons/alice.json", 12, error, {"\"accessories\" is a field of the heroine"}},
        BrokenNovel{"KeyedBranchWithMoreConditionsThanOuts", "",
                    {{graph, R"({"key": 0, "cond": "larger"}])",
                        R"({"key": 0, "cond": "larger"}, {"key": 5, "cond": "less"}])"}},
                    graph, 21, error, {"branch node 6 has 3 conditions for 2 outs"}},
        BrokenNovel{"MisspelledGraphField", "", {{graph, R"("StringParametr": "door")",
                    R"("StringParameter": "door")"}},
                    graph, 5, error, {"node 4: unknown field \"StringParameter\""}},
        BrokenNovel{"NovelTextMissing", "", {{"loc_nov_desc.tsv",
                    "n1_title\tЛесная тайна\tSecret of the Forest\n", ""}},
                    "catalogue.json", 8, error,
                        {"the novel text key 'n1_title' is not in loc_nov_desc.tsv"}}),
    [](const auto& info) { return info.param.name; });
// clang-format on

} // namespace
} // namespace amorelle::tool
