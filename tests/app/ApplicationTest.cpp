#include "app/Application.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "story/SceneController.h"
#include "story/TextDisplay.h"
#include "platform/CatalogIndex.h"
#include "platform/FileIO.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "support/TempDataDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace amorelle {
namespace {

namespace fs = std::filesystem;

int runWith(std::vector<std::string> arguments, const FrameHook* afterFrame = nullptr) {
    arguments.insert(arguments.begin(), "amorelle");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return runApplication(static_cast<int>(argv.size()), argv.data(), afterFrame);
}

// The content tool's own command, as an author runs it; true when it succeeded.
bool contentTool(const std::string& arguments) {
    const std::string command =
        std::string("'") + AMORELLE_CONTENT_TOOL + "' " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(Application, HeadlessScreenshotIsWrittenWithNoDisplayAtAll) {
    testing::TempDataDir dir;
    const std::string shot = (dir.path() / "check.png").string();
    ASSERT_EQ(
        runWith({"--headless", "--data-dir", dir.path().string(), "--screenshot", shot, "--frames", "3"}), 0);
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 414);
    EXPECT_EQ(loaded->h, 896);
    // Not a blank frame: the check scene's paper card is in the middle.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* middle = static_cast<const Uint8*>(rgba->pixels) + 560 * rgba->pitch + 207 * 4;
    EXPECT_GT(middle[0], 240);
    EXPECT_GT(middle[1], 240);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
}

TEST(Application, UnknownSceneIsOneClearLineAndABadExit) {
    testing::TempDataDir dir;
    ::testing::internal::CaptureStderr();
    const int code =
        runWith({"--headless", "--data-dir", dir.path().string(), "--scene", "Nowhere", "--frames", "1"});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(said.find("amorelle: there is no scene named Nowhere"), std::string::npos) << said;
}

TEST(Application, PreviewOfAnEpisodeTheContentLacksIsOneLineAndABadExit) {
    testing::TempDataDir dir;
    // A content folder as the content tool builds it, without the episode.
    std::filesystem::create_directories(dir.path() / "content");
    ASSERT_TRUE(
        writeFileAtomically(dir.path() / "content" / "catalog.json", writeCatalogIndex(CatalogIndex{})).ok());
    ::testing::internal::CaptureStderr();
    const int code = runWith({"--headless", "--data-dir", dir.path().string(), "--content",
                              (dir.path() / "content").string(), "--preview", "n1", "3"});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find("amorelle: episode 3 of n1 is not in the content at "), std::string::npos) << said;
    // The log still echoes what it met on the way; the run's own verdict is one line.
    size_t verdicts = 0;
    for (size_t at = said.find("amorelle: "); at != std::string::npos; at = said.find("amorelle: ", at + 1))
        ++verdicts;
    EXPECT_EQ(verdicts, 1u) << said;
}

// The language asked for on the command line is shown and kept, whatever the device speaks.
TEST(Application, LangChoosesTheLanguageAndKeepsIt) {
    for (const auto& [option, index] : {std::pair{"ru", 0}, std::pair{"en", 1}}) {
        testing::TempDataDir dir;
        ASSERT_EQ(
            runWith({"--headless", "--data-dir", dir.path().string(), "--lang", option, "--frames", "1"}), 0);
        EXPECT_EQ(Localization::instance().selectedIndex(), index) << option;
        SettingsStore::installed.reset();
        EXPECT_EQ(SettingsStore::shared().getInt("lang", -1), index) << option;
    }
}

// An author previews episode 2 with --watch, reads on to the line after the branch, mends that line and
// builds the content again: the preview plays the rebuilt episode from that same node, with the new line.
TEST(Application, PreviewWithWatchPlaysTheRebuiltEpisodeFromTheNodeOnScreen) {
    testing::TempDataDir dir;
    const fs::path sources = dir.path() / "sources";
    const fs::path content = dir.path() / "content";
    const fs::path fixtures = AMORELLE_FIXTURES_DIR;
    fs::copy(fixtures / "content" / "novel", sources, fs::copy_options::recursive);
    fs::copy(fixtures / "tools" / "preview", sources,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string build = "build '" + sources.string() + "' -o '" + content.string() + "'";
    ASSERT_TRUE(contentTool(build));

    // What each run of the preview showed first once it could be tapped: its node and its line.
    std::vector<std::pair<int32_t, std::string>> firstShown;
    int runs = 0;
    double lastTime = 1e9;
    bool rebuilt = false;
    const FrameHook hook = [&](Engine& engine) {
        // A new run's clock starts again from nought.
        if (engine.time() < lastTime) ++runs;
        lastTime = engine.time();
        // A preview that never gets there stops rather than runs on.
        if (engine.time() > 60) engine.requestQuit();
        GameObject* object = engine.scenes().activeScene().find("Story");
        SceneController* story = object ? object->getComponent<SceneController>() : nullptr;
        if (!story || !story->currentINfo || !story->CanITouchThis()) return;
        const int32_t node = story->currentINfo->nodeId;
        if (firstShown.size() < static_cast<size_t>(runs))
            firstShown.emplace_back(node, story->textDisplay->nextDisplayString);
        if (runs == 1 && node == 2) {
            story->screen_taped();
        } else if (runs == 1 && node == 4 && !rebuilt) {
            rebuilt = true;
            const fs::path table = sources / "n1" / "ep2" / "text.tsv";
            std::string text = readWholeFile(table).value();
            text.replace(text.find("Yesterday it was tea."), 21, "Yesterday it was green tea.");
            ASSERT_TRUE(writeFileAtomically(table, text).ok());
            ASSERT_TRUE(contentTool(build));
        } else if (runs == 2) {
            engine.requestQuit();
        }
    };
    EXPECT_EQ(runWith({"--headless", "--data-dir", (dir.path() / "data").string(), "--content",
                       content.string(), "--lang", "en", "--preview", "n1", "2", "--watch"},
                      &hook),
              0);
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(firstShown, (std::vector<std::pair<int32_t, std::string>>{{2, "Morning in the room."},
                                                                        {4, "Yesterday it was green tea."}}));
}

} // namespace
} // namespace amorelle
