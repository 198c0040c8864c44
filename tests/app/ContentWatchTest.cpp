#include "app/ContentWatch.h"

#include "support/TempDataDir.h"

#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

// The watch looks every half second of game time, and a frame waits for the look's answer, so on the
// virtual clock each change is told at the same frame every run.
TEST(ContentWatch, EachNewCatalogueIsToldOnceAndAnUnchangedOneNever) {
    testing::TempDataDir dir;
    const std::filesystem::path catalog = dir.path() / "catalog.json";
    ASSERT_TRUE(writeFileAtomically(catalog, "{}").ok());
    Engine engine;
    int changes = 0;
    engine.createObject("Watch").addComponent<ContentWatch>(dir.path(), [&changes] { ++changes; });

    ASSERT_TRUE(writeFileAtomically(catalog, R"({"assets": []})").ok());
    engine.runFor(0.6);
    EXPECT_EQ(changes, 1);
    engine.runFor(2);
    EXPECT_EQ(changes, 1) << "four looks at the same catalogue";
    // A build under way has no catalogue yet; the one it writes at its end is one change.
    std::filesystem::remove(catalog);
    engine.runFor(1);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(writeFileAtomically(catalog, R"({"assets": [], "files": {}})").ok());
    engine.runFor(0.6);
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace amorelle
