#include "app/Application.h"
#include "platform/CatalogIndex.h"
#include "platform/FileIO.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "support/TempDataDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace amorelle {
namespace {

int runWith(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "amorelle");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return runApplication(static_cast<int>(argv.size()), argv.data());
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

} // namespace
} // namespace amorelle
