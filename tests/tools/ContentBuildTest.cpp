#include "ContentBuild.h"

#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include "content/AllListsNovelInfo.h"
#include "content/ContentTypes.h"
#include "content/HeroPerson.h"
#include "platform/FileIO.h"
#include "platform/Sha256.h"
#include "story/DialogueGraph.h"

#include <gtest/gtest.h>

#include <chrono>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path fixtureNovel = fs::path(AMORELLE_FIXTURES_DIR) / "content" / "novel";

class ContentBuildTest : public ::testing::Test {
protected:
    fs::path output() const { return dir.path() / "built"; }

    BuildSummary build(const fs::path& sources) {
        const ContentCheck check = checkContent(sources);
        EXPECT_TRUE(check.findings.empty());
        Result<BuildSummary> summary = buildContent(check, output());
        EXPECT_TRUE(summary.ok()) << summary.error();
        return summary ? *summary : BuildSummary{};
    }

    CatalogIndex index() const {
        Result<CatalogIndex> parsed = parseCatalogIndex(readWholeFile(output() / "catalog.json").value());
        EXPECT_TRUE(parsed.ok()) << parsed.error();
        return parsed ? *parsed : CatalogIndex{};
    }

    testing::LogCapture log;
    testing::TempDataDir dir;
};

TEST_F(ContentBuildTest, EveryFileIsNamedByItsHash) {
    build(fixtureNovel);
    const CatalogIndex built = index();
    EXPECT_FALSE(built.files.empty());
    for (const auto& [hash, size] : built.files) {
        const std::string bytes = readWholeFile(output() / hash).value();
        EXPECT_EQ(sha256Hex(bytes), hash);
        EXPECT_EQ(bytes.size(), size);
    }
    for (const char* key : {"startList", "loc_nov_desc", "n1_ep1", "n1_forest"})
        EXPECT_TRUE(built.dependencies.contains(key)) << key;
}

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
    const fs::path sources = dir.path() / "novels";
    fs::copy(fixtureNovel, sources, fs::copy_options::recursive);
    EXPECT_GT(build(sources).filesWritten, 0u);
    EXPECT_EQ(build(sources).filesWritten, 0u);

    std::string text = readWholeFile(sources / "n1/ep1/text.tsv").value();
    text.replace(text.find("Где я?"), std::string("Где я?").size(), "Где же я?");
    ASSERT_TRUE(writeFileAtomically(sources / "n1/ep1/text.tsv", text).ok());
    EXPECT_EQ(build(sources).filesWritten, 1u);
}

// Runs main-thread answers until the condition holds, for at most ten seconds of real time.
bool pumpUntil(MainThreadQueue& queue, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        if (condition()) return true;
        queue.waitForOutstandingWork(2ms);
    }
    return false;
}

TEST_F(ContentBuildTest, GameReadsWhatTheToolBuilt) {
    build(fixtureNovel);
    MainThreadQueue queue;
    ContentCatalog catalog(queue, output().string(), dir.path() / "cache");
    registerContentTypes(catalog);

    std::optional<bool> downloaded;
    catalog.downloadDependencies("n1_ep1", [&](bool ok) { downloaded = ok; });
    ASSERT_TRUE(pumpUntil(queue, [&] { return downloaded.has_value(); }));
    EXPECT_TRUE(*downloaded);

    std::shared_ptr<DialogueGraph> graph;
    std::optional<std::vector<std::shared_ptr<Person>>> persons;
    std::optional<std::vector<std::shared_ptr<SpritedDecription>>> items;
    std::shared_ptr<AllListsNovelInfo> novels;
    int answers = 0;
    catalog.loadAsset<DialogueGraph>("graph", "n1_ep1",
                                     [&](auto, auto loaded) { graph = loaded, ++answers; });
    catalog.loadAllWithLabel<Person>("person", "n1_ep1",
                                     [&](auto, auto loaded) { persons = loaded, ++answers; });
    catalog.loadAllWithLabel<SpritedDecription>("item", "n1_ep1",
                                                [&](auto, auto loaded) { items = loaded, ++answers; });
    catalog.loadAsset<AllListsNovelInfo>("catalogue", "startList",
                                         [&](auto, auto loaded) { novels = loaded, ++answers; });
    ASSERT_TRUE(pumpUntil(queue, [&] { return answers == 4; }));

    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->actionNodes.size(), 5u);
    ASSERT_TRUE(persons);
    ASSERT_EQ(persons->size(), 2u);
    auto heroine = std::dynamic_pointer_cast<HeroPerson>((*persons)[0]);
    ASSERT_TRUE(heroine);
    EXPECT_EQ(heroine->personId, 1);
    EXPECT_EQ(heroine->name, "alice");
    ASSERT_EQ(heroine->bodies.size(), 2u);
    EXPECT_EQ(heroine->bodies[0]->pivot(), (Vec2{0.5f, 0}));
    EXPECT_EQ(heroine->bodies[0]->pixelSize(), (Vec2{2, 4}));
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
    EXPECT_EQ(novel->HorizPoster()->pixelSize(), (Vec2{4, 2}));
    EXPECT_TRUE(novel->Boolfield());
}

} // namespace
} // namespace amorelle::tool
