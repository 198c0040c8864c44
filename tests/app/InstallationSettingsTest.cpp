/*
 * Checks how the settings are put together from layers: the built-in file, then a --config file,
 * then the environment, then the command line, each winning over the ones before it field by
 * field. The fixture writes real JSON files into a temporary folder and parses real arguments, but
 * answers environment lookups from a map, so variables set on the machine do not reach those
 * lookups.
 */
#include "app/InstallationSettings.h"

#include "app/CommandLine.h"
#include "platform/FileIO.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <map>

namespace amorelle {
namespace {

class InstallationSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto path = dir.path() / name;
        // GoogleTest's ASSERT macros need a function returning void, so a failed write is recorded
        // with EXPECT and the path is returned all the same.
        EXPECT_TRUE(writeFileAtomically(path, text).ok());
        return path;
    }
    Result<InstallationSettings> load(const std::vector<std::string>& arguments) {
        auto options = CommandLine::parse(arguments);
        EXPECT_TRUE(options.ok());
        // An absent name gives nullopt and not an empty text, which keeps "not set" apart from
        // "set to nothing". A test has to fill the map before it calls load.
        return InstallationSettings::load(options.value(), builtIn, [this](const char* name) {
            auto found = environment.find(name);
            return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
    }

    // Keep this above builtIn: members are initialised in declaration order, and builtIn's
    // initialiser calls write, which uses dir.
    testing::TempDataDir dir;
    std::filesystem::path builtIn = write("config.json", R"({"server": "https://a/", "pinned_key": "AA",
        "feedback_email": "a@a", "links": {"terms_of_use": "https://a/terms"},
        "ad_units": {"crystals": "c1", "test_devices": ["d1"]}})");
    std::map<std::string, std::string> environment;
};

TEST_F(InstallationSettingsTest, TheShippedFileIsReadWhole) {
    auto settings = load({});
    ASSERT_TRUE(settings.ok()) << settings.error();
    EXPECT_EQ(settings->server, "https://a/");
    EXPECT_EQ(settings->pinnedKey, "AA");
    EXPECT_EQ(settings->links.feedbackEmail, "a@a");
    EXPECT_EQ(settings->links.termsOfUse, "https://a/terms");
    EXPECT_EQ(settings->adUnits.crystals, "c1");
    EXPECT_EQ(settings->adUnits.freeKey, "keys") << "not in the file: the game's own";
    EXPECT_EQ(settings->adUnits.testDevices, std::vector<std::string>{"d1"});
}

TEST_F(InstallationSettingsTest, ConfigFileThenEnvironmentThenCommandLineWin) {
    const auto other =
        write("other.json", R"({"server": "https://b/", "pinned_key": "BB", "content": "/c"})");
    // The pin is "AA" in the built-in file, "BB" in the --config file and "CC" here, so the result
    // shows the environment winning over both.
    environment["AMORELLE_PIN"] = "CC";
    auto settings = load({"--config", other.string(), "--content", "/d"});
    ASSERT_TRUE(settings.ok()) << settings.error();
    EXPECT_EQ(settings->server, "https://b/");
    EXPECT_EQ(settings->pinnedKey, "CC");
    EXPECT_EQ(settings->content, "/d");
    EXPECT_EQ(settings->links.feedbackEmail, "a@a") << "kept from the shipped file";
    // The next load gives a server on the command line too, and that value wins over this one.
    environment["AMORELLE_SERVER"] = "https://e/";
    settings = load({"--server", "https://f/"});
    EXPECT_EQ(settings->server, "https://f/");
}

// Covers three failures: text that does not parse, a field of the wrong type and a file that
// cannot be read. Each message names the file, and the type error names the field as well.
TEST_F(InstallationSettingsTest, ABadFileIsOneClearLine) {
    const auto broken = write("broken.json", "{server:");
    const auto wrongType = write("wrong.json", R"({"pinned_key": 12})");
    EXPECT_EQ(load({"--config", broken.string()}).error(), broken.string() + " is not a JSON object");
    EXPECT_EQ(load({"--config", wrongType.string()}).error(),
              wrongType.string() + ": \"pinned_key\" must be a text");
    EXPECT_EQ(load({"--config", (dir.path() / "none.json").string()}).error(),
              "--config: cannot read " + (dir.path() / "none.json").string());
}

TEST_F(InstallationSettingsTest, TheRepositorysConfigIsValid) {
    // Replaced before load, so the file under test is the one in the source tree and not the
    // fixture's.
    builtIn = std::filesystem::path(AMORELLE_SOURCE_DIR) / "assets" / "config.json";
    auto settings = load({});
    ASSERT_TRUE(settings.ok()) << settings.error();
    EXPECT_FALSE(settings->links.feedbackEmail.empty());
    EXPECT_FALSE(settings->links.privacyPolicy.empty());
    EXPECT_FALSE(settings->links.storePage.empty()) << "the update alert's OK opens it";
}

} // namespace
} // namespace amorelle
