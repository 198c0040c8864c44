// The demo novels as the game meets them: checked and built by the content tool, then read back through
// the content catalogue by the keys the game asks for.

#include "ContentBuild.h"

#include "support/LogCapture.h"
#include "support/NovelFolders.h"
#include "support/TempDataDir.h"

#include "content/AllListsNovelInfo.h"
#include "content/ContentDocuments.h"
#include "content/ContentKeys.h"
#include "content/ContentTypes.h"
#include "content/EpisodeLocal.h"
#include "story/HeroPerson.h"
#include "platform/FileIO.h"
#include "story/DialogueGraph.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace amorelle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::novelsDir;

// Runs main-thread answers until the condition holds, for at most thirty seconds of real time.
bool pumpUntil(MainThreadQueue& queue, const std::function<bool()>& condition) {
    // The condition is tested right after each drain, because the answers run there set the
    // variables it reads. The short wait gives background work time to finish without spinning.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        if (condition()) return true;
        queue.waitForOutstandingWork(2ms);
    }
    return false;
}

// Each test checks and builds the demo novels afresh into its own temporary folder, then opens a
// catalogue over the result. Tests download a key's dependencies before loading objects under it,
// and the helpers turn the catalogue's callbacks into plain return values by pumping the queue.
class DemoCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        const tool::ContentCheck check = tool::checkContent(novelsDir);
        // Findings of every severity count here, so a mere warning fails the test too. All are
        // reported before the assertion stops the set-up.
        for (const auto& finding : check.findings) ADD_FAILURE() << tool::formatFinding(finding);
        ASSERT_TRUE(check.findings.empty());
        Result<tool::BuildSummary> built = tool::buildContent(check, dir.path() / "built");
        ASSERT_TRUE(built.ok()) << built.error();
        // The index is also parsed separately, so that a test can ask whether a key exists without
        // downloading it.
        index = parseCatalogIndex(readWholeFile(dir.path() / "built" / "catalog.json").value()).value();
        // The catalogue is optional because it can be made only once the build has written its
        // folder. The content types are registered before a test loads anything.
        catalog.emplace(queue, (dir.path() / "built").string(), dir.path() / "cache");
        registerContentTypes(*catalog);
    }

    bool download(const std::string& key) {
        // Empty means no answer yet, which differs from an answer of false. The value is read only
        // if the pump saw an answer, so a timeout also gives false.
        std::optional<bool> done;
        catalog->downloadDependencies(key, [&](bool ok) { done = ok; });
        return pumpUntil(queue, [&] { return done.has_value(); }) && *done;
    }

    template <typename T> std::shared_ptr<T> load(const std::string& type, const std::string& key) {
        std::shared_ptr<T> loaded;
        // A separate flag, because a null object is an answer too: waiting for a non-null pointer
        // would spend the full thirty seconds on a failed load.
        bool answered = false;
        catalog->loadAsset<T>(type, key, [&](auto, std::shared_ptr<T> object) {
            loaded = std::move(object);
            answered = true;
        });
        EXPECT_TRUE(pumpUntil(queue, [&] { return answered; })) << key;
        return loaded;
    }

    template <typename T>
    std::vector<std::shared_ptr<T>> loadLabel(const std::string& type, const std::string& label) {
        std::optional<std::vector<std::shared_ptr<T>>> loaded;
        bool answered = false;
        catalog->loadAllWithLabel<T>(type, label, [&](auto, auto objects) {
            loaded = std::move(objects);
            answered = true;
        });
        EXPECT_TRUE(pumpUntil(queue, [&] { return answered; })) << label;
        // With no answer in time the result is an empty list, so callers can loop over it without
        // a check.
        return loaded ? *loaded : std::vector<std::shared_ptr<T>>{};
    }

    std::shared_ptr<AllListsNovelInfo> novels() {
        // A failed download is recorded but the load is still tried, so callers must check the
        // returned pointer for null.
        EXPECT_TRUE(download(contentKey::novelCatalogue));
        return load<AllListsNovelInfo>(contentType::catalogue, contentKey::novelCatalogue);
    }

    testing::LogCapture log;
    testing::TempDataDir dir;
    // The catalogue is given this queue and paths inside dir. Both are declared before it and so
    // are destroyed after it.
    MainThreadQueue queue;
    CatalogIndex index;
    std::optional<ContentCatalog> catalog;
};

TEST_F(DemoCatalogueTest, EveryKeyTheGameAsksForIsThere) {
    auto catalogue = novels();
    ASSERT_TRUE(catalogue);
    ASSERT_FALSE(catalogue->AllListsNovels().empty());
    ASSERT_TRUE(download(contentKey::novelDescriptions));
    auto descriptionText = load<std::string>(contentType::text, contentKey::novelDescriptions);
    ASSERT_TRUE(descriptionText);
    const EpisodeLocal descriptions(*descriptionText);

    for (const auto& novel : catalogue->AllListsNovels()[0].InfoList()) {
        const std::string novelName = "n" + novel->Id();
        SCOPED_TRACE(novelName);
        EXPECT_TRUE(novel->Sprite());
        EXPECT_TRUE(novel->HorizPoster());
        // Language 0 is Russian and 1 is English. A novel whose LocalizedNovel() is 0 is checked
        // in Russian alone; any number above 0 adds English. A missing text shows up as
        // "local_error_" followed by the key.
        for (int language = 0; language < (novel->LocalizedNovel() > 0 ? 2 : 1); ++language)
            for (const std::string& key : {novel->Title(), novel->Description()})
                EXPECT_NE(descriptions.getTextForKey(key, language), "local_error_" + key) << language;

        // Episodes are numbered from 1, so with three available in Russian this checks ep1, ep2
        // and ep3.
        for (int number = 1; number <= novel->episodesAvailable(0); ++number) {
            const std::string tag = contentKey::episodeTag(novelName, "ep" + std::to_string(number));
            ASSERT_TRUE(download(tag)) << tag;
            EXPECT_TRUE(load<DialogueGraph>(contentType::graph, tag)) << tag;
            EXPECT_TRUE(load<std::string>(contentType::text, tag)) << tag;
            const auto persons = loadLabel<Person>(contentType::person, tag);
            EXPECT_TRUE(std::any_of(persons.begin(), persons.end(),
                                    [](const auto& person) {
                                        // Both parts matter: the heroine is person 1, and she must
                                        // have been loaded as a HeroPerson rather than a plain
                                        // Person.
                                        return person->personId == 1 &&
                                               std::dynamic_pointer_cast<HeroPerson>(person);
                                    }))
                << tag << " has no heroine";
        }
        // The source folder supplies the list of names, so a background that the build left out is
        // noticed. The pictures are looked up in the index and not loaded.
        for (const auto& entry : fs::directory_iterator(novelsDir / novelName / "backgrounds")) {
            const std::string key = contentKey::backgroundKey(novelName, entry.path().stem().string());
            EXPECT_TRUE(index.dependencies.contains(key)) << key;
            EXPECT_TRUE(index.find(contentType::picture, key)) << key;
        }
    }
}

TEST_F(DemoCatalogueTest, NovelsAreOfferedAsPlanned) {
    auto catalogue = novels();
    ASSERT_TRUE(catalogue);
    std::map<std::string, std::shared_ptr<SpritedDescriptionNovel>> byId;
    // Keyed by identifier, so the order in the catalogue does not matter. Two novels sharing an
    // identifier would collapse into one entry and fail the size check below.
    for (const auto& novel : catalogue->AllListsNovels().at(0).InfoList()) byId[novel->Id()] = novel;
    ASSERT_EQ(byId.size(), 3u);
    // The showcase: finished in both languages.
    EXPECT_EQ(byId["1"]->EndNovel(), 3);
    EXPECT_EQ(byId["1"]->episodesAvailable(1), 3);
    // Two of five episodes out, in Russian only: English players never see it, Russian ones wait.
    EXPECT_EQ(byId["2"]->episodesAvailable(0), 2);
    EXPECT_EQ(byId["2"]->EndNovel(), 5);
    EXPECT_FALSE(byId["2"]->isOfferedIn(1));
    // The short one carries the tile badge.
    EXPECT_TRUE(byId["3"]->Boolfield());
    EXPECT_EQ(byId["3"]->episodesAvailable(1), 1);
}

TEST_F(DemoCatalogueTest, HeroineHasEveryLookTheEditorOffers) {
    ASSERT_TRUE(download("n1_ep1"));
    std::shared_ptr<HeroPerson> heroine;
    // The label brings every person of the episode; the cast picks out the heroine.
    for (const auto& person : loadLabel<Person>(contentType::person, "n1_ep1"))
        if (auto hero = std::dynamic_pointer_cast<HeroPerson>(person)) heroine = hero;
    ASSERT_TRUE(heroine);
    ASSERT_GE(heroine->bodies.size(), 3u);
    // Faces belong to a body, so three bodies need 18 of them.
    EXPECT_EQ(heroine->emotions.size(), 6 * heroine->bodies.size()) << "six faces per body";
    EXPECT_GE(heroine->hairDesc.size(), 4u);
    EXPECT_GE(heroine->accessDesc.size(), 3u);
    ASSERT_GE(heroine->clothesDesc.size(), 6u);

    int pricedClothes = 0;
    // The comparison adds 1 for each item with a price above zero and 0 for a free one.
    for (const auto& clothes : heroine->clothesDesc) pricedClothes += clothes.Intfield() > 0;
    EXPECT_GE(pricedClothes, 2);
    EXPECT_GE(heroine->blockedClothes.size(), 2u);
    // Blocked clothes are stored as numbers in text form, and each must name clothes that the
    // heroine really has.
    for (const std::string& blocked : heroine->blockedClothes)
        EXPECT_TRUE(heroine->getClothesForNumber(std::stoi(blocked))) << "blocked clothes " << blocked;
    EXPECT_TRUE(std::any_of(heroine->accessDesc.begin(), heroine->accessDesc.end(),
                            [](const auto& accessory) { return accessory.Intfield() > 0; }));

    // Every layer is drawn on one canvas, so stacked they line up.
    const Vec2 canvas = heroine->bodies[0]->pixelSize();
    for (const auto& face : heroine->emotions) EXPECT_EQ(face->pixelSize(), canvas);
    // Pointers to the three lists let one loop cover clothes, hair and accessories without copying
    // them.
    for (const auto* items : {&heroine->clothesDesc, &heroine->hairDesc, &heroine->accessDesc})
        for (const auto& item : *items) EXPECT_EQ(item.Sprite()->pixelSize(), canvas) << item.Id();
}

TEST_F(DemoCatalogueTest, BackgroundsLeaveRoomForPanoramas) {
    for (const char* key :
         {"n1_street", "n1_apartment", "n1_cafe", "n1_rooftop", "n2_coast", "n3_winter_square"}) {
        ASSERT_TRUE(download(key)) << key;
        auto picture = load<Sprite>(contentType::picture, key);
        ASSERT_TRUE(picture) << key;
        // The story screen is 828 wide and as tall as the background; 2.5 screens of width at least.
        const Vec2 size = picture->pixelSize();
        // The bound is 2070 / 1792, about 1.155. A background 1024 high must therefore be at least
        // 1183 wide. Comparing proportions lets pictures be drawn at any resolution.
        EXPECT_GE(size.x / size.y, 2.5f * 828.0f / 1792.0f) << key;
    }
}

} // namespace
} // namespace amorelle
