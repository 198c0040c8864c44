/*
 * Publishes a small novel episode into a temporary folder, then drives ResourceManager through it
 * on a running engine. A test adds its assets, calls start() to write them and build the
 * catalogue, then usually prepareAndLoad() to download and read the episode; assets have to be
 * added before start(), which writes the folder. Many answers arrive through callbacks while the
 * engine runs, so tests wait with runUntil, and some run extra frames to catch an answer that
 * should not come. Log lines, weak pointers and the cache folder show what was loaded, released or
 * fetched again.
 */
#include "content/ResourceManager.h"

#include "ContentFolder.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include "content/ContentTypes.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include <gtest/gtest.h>

#include <utility>

namespace amorelle {
namespace {

const std::filesystem::path art = std::filesystem::path(AMORELLE_FIXTURES_DIR) / "content/novel/n1/art";

// The fixture has to exist: value() is taken without a check, so a missing file ends the test
// there.
std::string artFile(const std::string& name) {
    return readWholeFile(art / name).value();
}

// Carries no behaviour; it only gives prepareForNovelEpisode a component to take as its host.
class Host : public Component {};

class ResourceManagerTest : public ::testing::Test {
protected:
    ResourceManagerTest() {
        // addFile returns the name the file is stored under, which the records refer to and which
        // is also its name in the cache folder.
        picture = content.addFile(artFile("masha.png"));
        // This tail starts with a comma and closes the object, so the records below leave their
        // own JSON open. It maps the short name p.png to the stored file.
        const std::string shipped = R"(, "sprite": "p.png", "pictures": {"p.png": ")" + picture + R"("}})";
        heroine = R"({"heroine": true, "personId": 1, "ru_name": "Алиса", "eng_name": "Alice")" + shipped;
        masha = R"({"personId": 2, "ru_name": "Маша", "eng_name": "Masha")" + shipped;
        // Has the same personId as Masha, to set up the duplicate case.
        impostor = R"({"personId": 2, "ru_name": "Даша", "eng_name": "Dasha")" + shipped;
        keyItem = R"({"id": "key", "title": "Ключ", "description": "Key", "boolfield": true)" + shipped;
        // Leaves out boolfield, which the key item sets to true; that difference decides which of
        // the two gets registered.
        hiddenItem = R"({"id": "hidden", "title": "Тайна", "description": "Secret")" + shipped;
        // Backgrounds are stored with the novel's prefix and asked for without it: "forest" finds
        // n1_forest. The logo has no prefix and is asked for by its full name.
        content.addAsset("picture", "n1_forest", artFile("alice.png"));
        content.addAsset("picture", "n1_room", artFile("key.png"));
        content.addAsset("picture", "logo", artFile("glasses.png"));
    }

    // The smallest graph the tests need: node 0 is both the start and the only node, and its one
    // replica uses the key "intro" from the text table.
    static constexpr const char* oneLineGraph = R"({"startIndex": 0, "dialogNodes": [{"nodeId": 0,
                         "outNodesids": [-1], "personId": 1, "replicas": [{"replicaTex": "intro"}]}]})";

    // Each asset is tagged n1_ep1, the novel and episode names joined, which is how preparing "n1"
    // and "ep1" finds them. The flags leave out one part to test an incomplete episode; the graph
    // can be replaced by a broken one.
    void addEpisode(bool withHeroine = true, bool withText = true, const std::string& graph = oneLineGraph) {
        const std::vector<std::string> tag{"n1_ep1"};
        content.addAsset("graph", "n1_ep1", graph, tag);
        if (withHeroine) content.addAsset("person", "n1_person_alice", heroine, tag, {picture});
        content.addAsset("person", "n1_person_masha", masha, tag, {picture});
        content.addAsset("person", "n1_ep1_person_dasha", impostor, tag, {picture});
        content.addAsset("item", "n1_item_key", keyItem, tag, {picture});
        content.addAsset("item", "n1_item_hidden", hiddenItem, tag, {picture});
        // The length is passed because the text holds zero bytes, at which a plain C string would
        // end: 4 + 4 + 4 + 4 = 16 bytes.
        content.addAsset("sound", "n1_sound_door", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), tag);
        // Tabs separate the key, the Russian text and the English text; language index 1 reads the
        // last one.
        if (withText) content.addAsset("text", "n1_ep1", "intro\tПривет\tHello", tag);
    }

    // Call once, after the assets are added. The folder is written first because the catalogue
    // reads from it, and the content types are registered before the manager can ask for anything.
    void start() {
        content.write();
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), content.path().string(),
                                                   dataDir.path() / "cache");
        registerContentTypes(*catalog);
        resources = std::make_unique<ResourceManager>(*catalog);
        // Clips are collected by name as the manager reports them and dropped when it says so, so
        // the list mirrors what an audio player would hold.
        resources->audioClipAdded = [this](const std::string& name, std::shared_ptr<AudioClip>) {
            clips.push_back(name);
        };
        resources->audioClipsCleared = [this] { clips.clear(); };
    }

    // Downloads the episode, then loads it, and returns true only if each step answered exactly
    // once with success. A timeout also fails the test through EXPECT_TRUE.
    bool prepareAndLoad() {
        std::vector<bool> prepared;
        resources->prepareForNovelEpisode(
            "n1", "ep1", [&](bool ok) { prepared.push_back(ok); }, host, nullptr);
        EXPECT_TRUE(engine.runUntil([&] { return !prepared.empty(); }, 5));
        // Comparing the whole list rejects a failed answer and a repeated one alike.
        if (prepared != std::vector<bool>{true}) return false;
        int loaded = 0;
        // Success adds 1 and failure 100, so one good answer gives 1, two give 2 and a single
        // failure gives 100; only 1 passes.
        resources->loadResourcesForNovelEpisode([&](bool ok) { loaded += ok ? 1 : 100; });
        EXPECT_TRUE(engine.runUntil([&] { return loaded > 0; }, 5));
        // Extra frames let a late second answer arrive before the total is compared.
        engine.runFrames(3);
        return loaded == 1;
    }

    // Returns the picture, or null both when there is none and when no answer came; answered tells
    // these two apart.
    std::shared_ptr<Sprite> background(const std::string& name, bool& answered) {
        answered = false;
        // Shared with the callback, so the slot exists for as long as either side may use it.
        auto result = std::make_shared<std::shared_ptr<Sprite>>();
        resources->getBackGroundForName(name, [&answered, result](std::shared_ptr<Sprite> picture) {
            answered = true;
            *result = std::move(picture);
        });
        // A background already held is answered inside the call, so there is nothing to wait for
        // then.
        if (!answered) engine.runUntil([&] { return answered; }, 5);
        return *result;
    }

    // The order of these members matters: content is built inside dataDir, host is created by
    // engine, and resources is declared after the catalog it refers to so that it is destroyed
    // first.
    testing::LogCapture log;
    testing::TempDataDir dataDir;
    Engine engine;
    Host& host = engine.createObject("manager").addComponent<Host>();
    testing::ContentFolder content{dataDir.path() / "built"};
    std::string picture, heroine, masha, impostor, keyItem, hiddenItem;
    std::unique_ptr<ContentCatalog> catalog;
    std::unique_ptr<ResourceManager> resources;
    std::vector<std::string> clips;
};

TEST_F(ResourceManagerTest, LoadsAllFivePartsAndReportsOnce) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    EXPECT_EQ(resources->currentTag, "n1_ep1");
    ASSERT_TRUE(resources->curGraph);
    EXPECT_EQ(resources->curGraph->dialogNodes.size(), 1u);
    ASSERT_TRUE(resources->currentHero);
    EXPECT_EQ(resources->currentHero->personNameFor(1), "Alice");
    ASSERT_TRUE(resources->curLocal);
    EXPECT_EQ(resources->curLocal->getTextForKey("intro", 1), "Hello");
    // Comparing the full list also proves the clip was reported once, not twice.
    EXPECT_EQ(clips, std::vector<std::string>{"n1_sound_door"});
}

TEST_F(ResourceManagerTest, FirstPersonWithAnIdWinsAndDuplicateIsLogged) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    // Three person records were published, but two share id 2, so two entries remain: Alice and
    // Masha.
    EXPECT_EQ(resources->peoplesDic.size(), 2u);
    EXPECT_EQ(resources->getPersonForId(2)->personNameFor(1), "Masha");
    EXPECT_EQ(log.count("Dublicate=2"), 1);
    // No one has id 7, so the lookup falls back to the heroine.
    EXPECT_EQ(resources->getPersonForId(7), resources->currentHero);
}

TEST_F(ResourceManagerTest, OnlyStoryItemsAreRegistered) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    // Both items were published with the episode; only the one with boolfield set can be found
    // afterwards.
    ASSERT_TRUE(resources->getItemDescriptioForId("key"));
    EXPECT_EQ(resources->getItemDescriptioForId("key")->Description(), "Key");
    EXPECT_EQ(resources->getItemDescriptioForId("hidden"), nullptr);
}

TEST_F(ResourceManagerTest, MissingHeroineIsAnErrorButTheLoadStillCompletes) {
    addEpisode(false);
    start();
    ASSERT_TRUE(prepareAndLoad());
    EXPECT_EQ(resources->currentHero, nullptr);
    EXPECT_GE(log.errorCount(), 1);
    // The fallback for an unknown id is the heroine, so without her the result is null rather than
    // some other person.
    EXPECT_EQ(resources->getPersonForId(5), nullptr);
}

TEST_F(ResourceManagerTest, EpisodeWithoutTextStillCompletes) {
    addEpisode(true, false);
    start();
    ASSERT_TRUE(prepareAndLoad());
    EXPECT_EQ(resources->curLocal, nullptr);
    EXPECT_TRUE(log.contains("loadedTextIsNull:"));
}

// No asset carries the tag n1_ep9, so the preparation must answer false once, and the progress it
// reports on the way must stay below 1.
TEST_F(ResourceManagerTest, PreparationThatCannotGetTheContentReportsFalse) {
    addEpisode();
    start();
    std::vector<bool> results;
    std::vector<float> progress;
    resources->prepareForNovelEpisode(
        "n1", "ep9", [&](bool ok) { results.push_back(ok); }, host,
        [&](float fraction) { progress.push_back(fraction); });
    ASSERT_TRUE(engine.runUntil([&] { return !results.empty(); }, 5));
    EXPECT_EQ(results, std::vector<bool>{false});
    for (float fraction : progress) EXPECT_LT(fraction, 1.0f);
}

// The menu's look for a newer catalogue may still be out when a novel is opened: the novel's
// preparation is answered by its own download, never by the older one's end.
TEST_F(ResourceManagerTest, APreparationAskedForWhileAnotherIsOutIsAnsweredByItsOwnDownload) {
    addEpisode();
    start();
    std::vector<bool> older, newer;
    // Left on its own this request would answer false, as n1_ep9 does not exist; its silence
    // therefore shows that it was replaced, not that it is slow.
    resources->prepareForNovelEpisode(
        "n1", "ep9", [&](bool ok) { older.push_back(ok); }, host, nullptr);
    resources->prepareForNovelEpisode(
        "n1", "ep1", [&](bool ok) { newer.push_back(ok); }, host, nullptr);
    ASSERT_TRUE(engine.runUntil([&] { return !newer.empty(); }, 5));
    // A late answer from the first request would turn up in these frames.
    engine.runFrames(3);
    EXPECT_EQ(newer, std::vector<bool>{true});
    EXPECT_TRUE(older.empty()) << "the replaced preparation answers no one";
}

// A damaged episode is told apart from one that cannot be had, so the player hears which it is.
enum class Fault { None, FileChangedAfterPublishing, GraphNotJson, Missing };
// One fault with the answers expected from preparing and loading, and whether the content counts
// as damaged. The loaded value is checked only when prepared is true, since loading is not tried
// otherwise.
struct FaultCase {
    const char* name;
    Fault fault;
    bool prepared;
    bool loaded;
    bool damaged;
};
// Adds a parameter to the shared fixture without turning the plain tests above into parameterised
// ones.
class ContentFault : public ResourceManagerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ContentFault, DamagedContentIsToldApartFromContentThatCannotBeHad) {
    const FaultCase& c = GetParam();
    // The broken graph is published as it is, so the download matches its checksum and preparation
    // succeeds; the fault shows only when the graph is parsed during loading.
    addEpisode(true, true, c.fault == Fault::GraphNotJson ? R"({"startIndex": )" : oneLineGraph);
    start();
    if (c.fault == Fault::FileChangedAfterPublishing) {
        // Files are stored under the SHA-256 of their bytes. Writing other bytes under the old
        // name after start() makes the two disagree, which preparation has to notice.
        ASSERT_TRUE(writeFileAtomically(content.path() / sha256Hex(oneLineGraph), "{}").ok());
    }
    std::vector<bool> prepared, loaded;
    resources->prepareForNovelEpisode(
        "n1", c.fault == Fault::Missing ? "ep9" : "ep1", [&](bool ok) { prepared.push_back(ok); }, host,
        nullptr);
    ASSERT_TRUE(engine.runUntil([&] { return !prepared.empty(); }, 5));
    EXPECT_EQ(prepared, std::vector<bool>{c.prepared});
    if (c.prepared) {
        resources->loadResourcesForNovelEpisode([&](bool ok) { loaded.push_back(ok); });
        ASSERT_TRUE(engine.runUntil([&] { return !loaded.empty(); }, 5));
        EXPECT_EQ(loaded, std::vector<bool>{c.loaded});
    }
    EXPECT_EQ(resources->contentDamaged(), c.damaged);
}

// The last argument names each case after its fault, so a failure reads as "Missing" rather than
// as a number.
INSTANTIATE_TEST_SUITE_P(Faults, ContentFault,
                         ::testing::Values(FaultCase{"Whole", Fault::None, true, true, false},
                                           FaultCase{"FileChangedAfterPublishing",
                                                     Fault::FileChangedAfterPublishing, false, false, true},
                                           FaultCase{"GraphNotJson", Fault::GraphNotJson, true, false, true},
                                           FaultCase{"Missing", Fault::Missing, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceManagerTest, ProgressGrowsReachesOneAtMostOnceAndStops) {
    addEpisode();
    start();
    std::vector<float> progress;
    bool done = false;
    resources->prepareForNovelEpisode(
        "n1", "ep1", [&](bool ok) { done = ok; }, host, [&](float f) { progress.push_back(f); });
    ASSERT_TRUE(engine.runUntil([&] { return done; }, 5));
    // Runs on past the answer, so that progress still being reported after the end would be
    // recorded and a routine left behind would be counted.
    engine.runFor(0.2);
    ASSERT_FALSE(progress.empty());
    // Equal neighbours pass: progress may stand still but never go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.back(), 1.0f);
    EXPECT_LE(std::count(progress.begin(), progress.end(), 1.0f), 1);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(ResourceManagerTest, SameBackgroundTwiceIsReusedAtOnce) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    bool answered = false;
    auto forest = background("forest", answered);
    ASSERT_TRUE(forest);
    EXPECT_TRUE(log.contains("!Loaded:n1_forest"));

    // The extension is dropped and the prefix added, so "forest.png" and "forest" both mean
    // n1_forest.
    resources->getBackGroundForName("forest.png", [&](std::shared_ptr<Sprite> again) {
        answered = true;
        EXPECT_EQ(again, forest);
    });
    EXPECT_TRUE(answered) << "the held background comes back without waiting";

    answered = false;
    resources->getBackGroundForName("", [&](std::shared_ptr<Sprite> none) {
        answered = true;
        EXPECT_EQ(none, nullptr);
    });
    EXPECT_TRUE(answered);
}

TEST_F(ResourceManagerTest, AnotherBackgroundReleasesTheHeldOne) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    bool answered = false;
    // Only a weak pointer is kept, so the manager is the one holding the picture; if it expires,
    // the manager has let go.
    std::weak_ptr<Sprite> forest = background("forest", answered);
    ASSERT_TRUE(background("room", answered));
    EXPECT_TRUE(forest.expired()) << "the replaced picture's pixels are freed while the episode goes on";
    EXPECT_EQ(resources->cuurentBGLoaded, "n1_room");
}

// A picture a person names, gone from the cache after the download checked it, comes down again when the
// episode loads rather than leaving the person out.
TEST_F(ResourceManagerTest, APictureGoneSinceTheDownloadIsFetchedAgain) {
    addEpisode();
    start();
    bool prepared = false;
    resources->prepareForNovelEpisode(
        "n1", "ep1", [&](bool ok) { prepared = ok; }, host, nullptr);
    ASSERT_TRUE(engine.runUntil([&] { return prepared; }, 5));
    // remove() returns true only if the file was there, so this also proves that preparation had
    // stored the picture in the cache.
    ASSERT_TRUE(std::filesystem::remove(dataDir.path() / "cache" / picture));

    bool loaded = false;
    resources->loadResourcesForNovelEpisode([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(engine.runUntil([&] { return loaded; }, 5));
    EXPECT_TRUE(resources->currentHero);
    // Both people use the removed picture, so both entries being present shows that neither was
    // left out.
    EXPECT_EQ(resources->peoplesDic.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(dataDir.path() / "cache" / picture));
}

// The story asks for its opening background as it builds the stage; asked again while it is still on
// its way, the newer request waits for the same picture instead of getting nothing.
TEST_F(ResourceManagerTest, ABackgroundAskedForAgainWhileOnItsWayIsAnsweredWhenItArrives) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    int first = 0;
    std::shared_ptr<Sprite> second;
    // This callback must never run: the second request takes its place while the picture is still
    // loading.
    resources->getBackGroundForName("forest", [&](std::shared_ptr<Sprite>) { ++first; });
    resources->getBackGroundForName("forest.png",
                                    [&](std::shared_ptr<Sprite> picture) { second = std::move(picture); });
    ASSERT_TRUE(engine.runUntil([&] { return second != nullptr; }, 5));
    EXPECT_EQ(second->name(), "n1_forest");
    EXPECT_EQ(first, 0) << "the newer request replaced the older one";
    EXPECT_EQ(log.count("!Loaded:n1_forest"), 1) << "loaded once";
}

// The background the story will open on starts loading as soon as the graph is read, and the stage
// finds it there.
TEST_F(ResourceManagerTest, TheOpeningBackgroundLoadsWithTheEpisode) {
    addEpisode();
    start();
    std::string askedWith;
    // The hook receives the parsed graph and returns the name of the picture to start loading.
    // Noting startIndex shows that the graph was already filled in when the hook ran.
    resources->openingBackground = [&](DialogueGraph& graph) {
        askedWith = std::to_string(graph.startIndex);
        return std::string("forest.png");
    };
    ASSERT_TRUE(prepareAndLoad());
    EXPECT_EQ(askedWith, "0");
    // The episode's answer does not wait for the background, so its arrival is awaited separately.
    ASSERT_TRUE(engine.runUntil([&] { return resources->lastLoadedSprite != nullptr; }, 5));
    bool answered = false;
    resources->getBackGroundForName("forest", [&](std::shared_ptr<Sprite> picture) {
        answered = true;
        EXPECT_EQ(picture, resources->lastLoadedSprite);
    });
    EXPECT_TRUE(answered) << "the preloaded background comes back without waiting";
    EXPECT_EQ(log.count("!Loaded:n1_forest"), 1);
}

// Requests replace each other, and an arrival answers only the request it was made for: neither a
// replaced background nor a picture asked for by name is handed to whoever waits for another.
TEST_F(ResourceManagerTest, AnArrivalAnswersOnlyTheRequestItWasMadeFor) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    std::vector<std::string> answers;
    // Writes a missing picture as "none", so an answer without a picture is still visible in the
    // list.
    auto note = [&](std::shared_ptr<Sprite> picture) {
        answers.push_back(picture ? picture->name() : "none");
    };
    resources->getBackGroundForName("forest", note);
    resources->getBackGroundForName("room", note);
    ASSERT_TRUE(engine.runUntil([&] { return !answers.empty(); }, 5));
    // Gives the replaced forest picture time to arrive; if it answered anyone, the list would hold
    // two names.
    engine.runFrames(3);
    EXPECT_EQ(answers, std::vector<std::string>{"n1_room"});
    EXPECT_EQ(resources->cuurentBGLoaded, "n1_room");

    answers.clear();
    // A preload has no callback, so the logo is the only answer expected. The wait below needs
    // both the logo and the preloaded picture, as either may arrive first.
    resources->preloadBackground("forest");
    resources->getSpriteForName("logo.png", note);
    ASSERT_TRUE(engine.runUntil([&] { return !answers.empty() && resources->lastLoadedSprite; }, 5));
    engine.runFrames(3);
    EXPECT_EQ(answers, std::vector<std::string>{"logo"});
    EXPECT_EQ(resources->lastLoadedSprite->name(), "n1_forest") << "the preloaded background is held";
}

TEST_F(ResourceManagerTest, MissingPictureCallsBackWithNone) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    bool answered = false;
    // No n1_lake was published. The null result alone could also mean a timeout, so answered is
    // checked as well.
    EXPECT_EQ(background("lake", answered), nullptr);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(log.contains("TrySpriteLoad:LoadFailed"));
}

TEST_F(ResourceManagerTest, PictureByNameIsLoggedAndDelivered) {
    // No episode is added or prepared: a picture asked for by its full name does not depend on
    // one.
    start();
    std::shared_ptr<Sprite> logo;
    resources->getSpriteForName("logo.png",
                                [&](std::shared_ptr<Sprite> picture) { logo = std::move(picture); });
    ASSERT_TRUE(engine.runUntil([&] { return logo != nullptr; }, 5));
    EXPECT_TRUE(log.contains("TrySpriteLoad:logo"));
    EXPECT_TRUE(log.contains("!Loaded:logo"));
    // exchange empties logo, the caller's only strong pointer, so the picture survives only if
    // something else still holds it.
    std::weak_ptr<Sprite> held = std::exchange(logo, nullptr);
    EXPECT_TRUE(held.expired()) << "the caller alone keeps a picture asked for by name";
}

TEST_F(ResourceManagerTest, ClearMemoryReleasesEverythingTheEpisodeHeld) {
    addEpisode();
    start();
    ASSERT_TRUE(prepareAndLoad());
    bool answered = false;
    // Weak pointers to a picture and a person let the test see that the objects are really freed,
    // not just that the manager's fields are cleared.
    std::weak_ptr<Sprite> forest = background("forest", answered);
    std::weak_ptr<Person> heroineRecord = resources->currentHero;

    resources->clearMemoryForEpisode();
    EXPECT_EQ(resources->getItemDescriptioForId("key"), nullptr);
    EXPECT_EQ(resources->cuurentBGLoaded, "");
    EXPECT_EQ(resources->currentHero, nullptr);
    EXPECT_EQ(resources->curGraph, nullptr);
    EXPECT_TRUE(resources->peoplesDic.empty());
    EXPECT_TRUE(clips.empty());
    // Clearing the fields is not enough: the catalogue must also count nothing as loaded, or the
    // assets would stay in memory.
    EXPECT_EQ(catalog->loadedCount(), 0u);
    EXPECT_TRUE(forest.expired());
    EXPECT_TRUE(heroineRecord.expired());
    EXPECT_TRUE(resources->curLocal) << "the text table stays until the next episode replaces it";

    answered = false;
    resources->getBackGroundForName("forest", [&](std::shared_ptr<Sprite>) { answered = true; });
    // An answer inside the call would mean the old picture was still held; it must come only once
    // the engine runs.
    EXPECT_FALSE(answered) << "a released background is loaded again";
    EXPECT_TRUE(engine.runUntil([&] { return answered; }, 5));
}

} // namespace
} // namespace amorelle
