/*
 * Builds the fixture novel with the content tool and looks at the result twice: as files on disc,
 * and through the game's own catalogue. The first group of tests checks sources, builds them into
 * a folder of the test's own and reads back catalog.json to compare it with the files beside it.
 * The second group adds a main-thread queue and a ContentCatalog that downloads an episode from
 * that build, so its answers arrive only while the queue is pumped.
 */
#include "ContentBuild.h"

#include "support/LogCapture.h"
#include "support/NovelFolders.h"
#include "support/TempDataDir.h"

#include "content/AllListsNovelInfo.h"
#include "content/ContentTypes.h"
#include "story/HeroPerson.h"
#include "platform/FileIO.h"
#include "platform/Sha256.h"
#include "story/DialogueGraph.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::fixtureNovel;

class ContentBuildTest : public ::testing::Test {
protected:
    // Kept apart from the copied sources and the cache in the same directory, because a rebuild
    // removes what its catalogue does not name.
    fs::path output() const { return dir.path() / "built"; }

    // Builds after a check that finds no errors and this many warnings.
    BuildSummary build(const fs::path& sources, size_t warnings = 0) {
        // The build works from the check's result, not from the folder, so sources changed by a
        // test need a new check each time. With no errors expected, the number of all findings is
        // the number of warnings.
        const ContentCheck check = checkContent(sources);
        EXPECT_EQ(countErrors(check.findings), 0u);
        EXPECT_EQ(check.findings.size(), warnings);
        Result<BuildSummary> summary = buildContent(check, output());
        EXPECT_TRUE(summary.ok()) << summary.error();
        return summary ? *summary : BuildSummary{};
    }

    // Read from the disc at each call, so a copy taken before a rebuild does not follow it; call
    // again after building.
    CatalogIndex index() const {
        Result<CatalogIndex> parsed = parseCatalogIndex(readWholeFile(output() / "catalog.json").value());
        EXPECT_TRUE(parsed.ok()) << parsed.error();
        return parsed ? *parsed : CatalogIndex{};
    }

    // Declared before dir, so it goes after it: lines logged while the folder is flushed and
    // removed are still caught.
    testing::LogCapture log;
    testing::TempDataDir dir;
};

TEST_F(ContentBuildTest, EveryFileIsNamedByItsHash) {
    build(fixtureNovel);
    const CatalogIndex built = index();
    // An empty index would let the loop below pass without checking a single file.
    EXPECT_FALSE(built.files.empty());
    for (const auto& [hash, size] : built.files) {
        const std::string bytes = readWholeFile(output() / hash).value();
        EXPECT_EQ(sha256Hex(bytes), hash);
        EXPECT_EQ(bytes.size(), size);
    }
    for (const char* key : {"startList", "loc_nov_desc", "n1_ep1", "n1_forest"})
        EXPECT_TRUE(built.dependencies.contains(key)) << key;
}

// The forest's files must all be among the episode's and the room's must all be missing, so the
// two backgrounds of the fixture cannot share a file.
TEST_F(ContentBuildTest, EpisodeBringsTheBackgroundsItsGraphNames) {
    build(fixtureNovel);
    const CatalogIndex built = index();
    const auto& episode = built.dependencies.at("n1_ep1");
    for (const std::string& file : built.dependencies.at("n1_forest"))
        EXPECT_NE(std::find(episode.begin(), episode.end(), file), episode.end());
    // The room is never shown in the episode, so it does not come with it.
    for (const std::string& file : built.dependencies.at("n1_room"))
        EXPECT_EQ(std::find(episode.begin(), episode.end(), file), episode.end());
}

TEST_F(ContentBuildTest, RebuildWritesOnlyWhatChanged) {
    // The tests that edit their sources work on a copy; the fixture folder is shared by the other
    // tests.
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    EXPECT_GT(build(sources).filesWritten, 0u);
    // Unchanged sources give the same hashes, so each file is already there under its name.
    EXPECT_EQ(build(sources).filesWritten, 0u);

    std::string text = readWholeFile(sources / "n1/ep1/text.tsv").value();
    // The new sentence changes the table's bytes and with them its hash, so exactly one content
    // file is new. If the sentence is missing from the fixture, find gives npos and replace
    // throws.
    text.replace(text.find("Где я?"), std::string("Где я?").size(), "Где же я?");
    ASSERT_TRUE(writeFileAtomically(sources / "n1/ep1/text.tsv", text).ok());
    EXPECT_EQ(build(sources).filesWritten, 1u);
}

TEST_F(ContentBuildTest, TextShipsWithLfAndNoByteOrderMark) {
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    for (const char* file : {"n1/ep1/text.tsv", "n1/ep1/graph.json", "catalogue.json"}) {
        std::string text = readWholeFile(sources / file).value();
        // Puts the three bytes of the mark in front and turns each LF into CR LF: "a\nb" becomes
        // the mark followed by "a\r\nb".
        std::string windows = "\xEF\xBB\xBF";
        for (char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
        ASSERT_TRUE(writeFileAtomically(sources / file, windows).ok());
    }
    // Three files with two warnings each, one for the mark and one for the line ends.
    build(sources, 6);
    const CatalogIndex built = index();
    for (const auto& asset : built.assets) {
        // Pictures and sounds are binary, where a byte equal to CR means nothing.
        if (asset.type == "picture" || asset.type == "sound") continue;
        const std::string shipped = readWholeFile(output() / asset.file).value();
        EXPECT_EQ(shipped.find('\r'), std::string::npos) << asset.key;
        EXPECT_FALSE(shipped.starts_with("\xEF\xBB\xBF")) << asset.key;
    }
    // What the author wrote ships as the clean sources would.
    const CatalogIndex clean = [&] {
        // The second build has its own directory, which lives until the index has been read from
        // it.
        testing::TempDataDir other;
        buildContent(checkContent(fixtureNovel), other.path() / "built").value();
        return parseCatalogIndex(readWholeFile(other.path() / "built" / "catalog.json").value()).value();
    }();
    // The files are listed by hash and size, so equal lists mean equal contents, not just equal
    // names of assets.
    EXPECT_EQ(built.files, clean.files);
}

TEST_F(ContentBuildTest, RebuildLeavesOnlyWhatTheCatalogueNames) {
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    build(sources);
    // A file no build made, put in the output to show that a rebuild clears more than its own
    // leftovers.
    ASSERT_TRUE(writeFileAtomically(output() / "stray.txt", "left from elsewhere").ok());
    std::string text = readWholeFile(sources / "n1/ep1/text.tsv").value();
    text.replace(text.find("Где я?"), std::string("Где я?").size(), "Где же я?");
    ASSERT_TRUE(writeFileAtomically(sources / "n1/ep1/text.tsv", text).ok());
    EXPECT_EQ(build(sources).filesRemoved, 2u); // the stray and the old text table

    const CatalogIndex built = index();
    for (const auto& entry : fs::directory_iterator(output())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "catalog.json" || built.files.contains(name)) << name;
    }
    // The loop finds nothing extra, and the count finds nothing missing: each listed file plus
    // catalog.json itself.
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(output()), fs::directory_iterator())),
              built.files.size() + 1);
}

TEST_F(ContentBuildTest, RefusesToEmptyAFolderThatHoldsNoBuild) {
    // A folder with somebody's document, a folder inside the sources, and the sources themselves.
    // None holds a build, so the tool must refuse before it clears anything.
    for (const fs::path& folder : {dir.path() / "documents", fixtureNovel / "n1", fs::path(fixtureNovel)}) {
        if (folder == dir.path() / "documents") {
            fs::create_directories(folder);
            ASSERT_TRUE(writeFileAtomically(folder / "letter.txt", "keep me").ok());
        }
        const Result<BuildSummary> summary = buildContent(checkContent(fixtureNovel), folder);
        EXPECT_FALSE(summary.ok()) << folder;
    }
    EXPECT_TRUE(fs::exists(dir.path() / "documents" / "letter.txt"));
}

// Runs main-thread answers until the condition holds, for at most ten seconds of real time.
bool pumpUntil(MainThreadQueue& queue, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Drained before the condition is asked, since it is the answers run here that make the
        // condition true. They run on this thread, so they may write to the test's locals without
        // a lock.
        queue.drain();
        if (condition()) return true;
        queue.waitForOutstandingWork(2ms);
    }
    return false;
}

// The fixture novel built, and its first episode downloaded by the game's catalogue from the build.
class ContentBuildGameTest : public ContentBuildTest {
protected:
    // A failed assertion here keeps the test body from running, so the tests may take the episode
    // as downloaded.
    void SetUp() override {
        build(fixtureNovel);
        catalog = std::make_unique<ContentCatalog>(queue, output().string(), dir.path() / "cache");
        // The catalogue has to know the content types before the tests ask for assets by type.
        registerContentTypes(*catalog);
        // Empty means no answer yet and false means a failed download, so the wait and the result
        // are asserted separately.
        std::optional<bool> downloaded;
        catalog->downloadDependencies("n1_ep1", [&](bool ok) { downloaded = ok; });
        ASSERT_TRUE(pumpUntil(queue, [&] { return downloaded.has_value(); }));
        ASSERT_TRUE(*downloaded);
    }

    // Declared before the catalogue that is given it, so the queue is destroyed after it.
    MainThreadQueue queue;
    std::unique_ptr<ContentCatalog> catalog;
};

TEST_F(ContentBuildGameTest, GameReadsWhatTheToolBuilt) {
    std::shared_ptr<DialogueGraph> graph;
    std::optional<std::vector<std::shared_ptr<Person>>> persons;
    std::optional<std::vector<std::shared_ptr<SpritedDecription>>> items;
    std::shared_ptr<AllListsNovelInfo> novels;
    // Counts answers, not successes: a load that brings nothing still ends the wait, and the
    // assertions below then say which one it was.
    int answers = 0;
    catalog->loadAsset<DialogueGraph>("graph", "n1_ep1",
                                      [&](auto, auto loaded) { graph = loaded, ++answers; });
    catalog->loadAllWithLabel<Person>("person", "n1_ep1",
                                      [&](auto, auto loaded) { persons = loaded, ++answers; });
    catalog->loadAllWithLabel<SpritedDecription>("item", "n1_ep1",
                                                 [&](auto, auto loaded) { items = loaded, ++answers; });
    catalog->loadAsset<AllListsNovelInfo>("catalogue", "startList",
                                          [&](auto, auto loaded) { novels = loaded, ++answers; });
    ASSERT_TRUE(pumpUntil(queue, [&] { return answers == 4; }));

    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->actionNodes.size(), 5u);
    ASSERT_TRUE(persons);
    ASSERT_EQ(persons->size(), 2u);
    // The list is of plain persons, so the cast shows that the heroine's record came back as her
    // own type, and first in the list.
    auto heroine = std::dynamic_pointer_cast<HeroPerson>((*persons)[0]);
    ASSERT_TRUE(heroine);
    EXPECT_EQ(heroine->personId, 1);
    EXPECT_EQ(heroine->name, "alice");
    ASSERT_EQ(heroine->bodies.size(), 2u);
    EXPECT_EQ(heroine->bodies[0]->pivot(), (Vec2{0.5f, 0}));
    EXPECT_EQ(heroine->bodies[0]->pixelSize(), (Vec2{600, 1300}));
    EXPECT_EQ(heroine->getClothesForNumber(1)->Intfield(), 30);
    EXPECT_EQ(heroine->blockedClothes, std::vector<std::string>{"1"});
    EXPECT_EQ(heroine->emotions.size(), 6u);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0]->Id(), "key");
    EXPECT_TRUE((*items)[0]->Boolfield());
    ASSERT_TRUE(novels);
    const auto& novel = novels->AllListsNovels().at(0).InfoList().at(0);
    EXPECT_EQ(novel->Id(), "1");
    EXPECT_EQ(novel->HorizPoster()->pixelSize(), (Vec2{788, 400}));
    EXPECT_TRUE(novel->Boolfield());
}

// A person's figure is on stage with the person; faces and the heroine's looks wait until wanted.
TEST_F(ContentBuildGameTest, GameDecodesAnEpisodesPicturesOnlyWhenWanted) {
    std::optional<std::vector<std::shared_ptr<Person>>> persons;
    bool answered = false;
    catalog->loadAllWithLabel<Person>("person", "n1_ep1", [&](auto, auto loaded) {
        persons = loaded;
        answered = true;
    });
    ASSERT_TRUE(pumpUntil(queue, [&] { return answered; }));
    ASSERT_TRUE(persons && !persons->empty());
    auto heroine = std::dynamic_pointer_cast<HeroPerson>(persons->at(0));
    ASSERT_TRUE(heroine && heroine->sprite && !heroine->emotions.empty() && !heroine->bodies.empty());

    // Loading the records makes the textures but decodes none of these; a null surface stands for
    // pixels not there yet.
    for (const auto& later : {heroine->sprite, heroine->emotions[0], heroine->bodies[0],
                              heroine->clothesDesc.at(0).Sprite(), heroine->hairDesc.at(0).Sprite()})
        EXPECT_EQ(later->texture()->surface(), nullptr) << later->name();

    const Texture& face = *heroine->emotions[0]->texture();
    // Only asks for the pixels. The surface appears later, hence the pumping.
    face.wantPixels();
    ASSERT_TRUE(pumpUntil(queue, [&] { return face.surface() != nullptr; }));
    EXPECT_EQ(heroine->emotions[0]->pixelSize(), (Vec2{600, 1300}));
    EXPECT_EQ(heroine->emotions[1]->texture()->surface(), nullptr) << "only the face wanted is decoded";
}

} // namespace
} // namespace amorelle::tool
