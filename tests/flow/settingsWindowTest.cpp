/*
 * Checks the settings window and the small windows around it (problem report, login suggestion,
 * alert) against real services kept in a temporary folder. Each test calls a window's button,
 * switch or slider handler with the code its control would send, then looks at what was stored,
 * which addresses were opened or which overlay scenes the manager has added. The services are
 * reached through process-wide instances, so the fixture creates them before each test and clears
 * several of them afterwards.
 */
#include "flow/settingsWindow.h"

#include "flow/AlertManager.h"
#include "flow/Installation.h"
#include "flow/LoginAlertController.h"
#include "flow/MyGameManager.h"
#include "flow/ReportController.h"
#include "persistence/EpisodeData.h"
#include "platform/ContentCatalog.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HeadlessDeviceServices.h"
#include "platform/InputField.h"
#include "platform/Localization.h"
#include "platform/ReaderSettings.h"
#include "platform/SettingsStore.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "scenes/Novel.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

// The run's services with the overlays these windows open, and a settings window of its own.
class FlowWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before the catalog is built on it, and the catalog before the
        // story services, which take it by reference. The manager pointer is read last because
        // those services set it up.
        std::filesystem::create_directories(data.path() / "content");
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (data.path() / "content").string(),
                                                   data.path() / "cache");
        createStoryServices(engine, *catalog);
        manager = MyGameManager::instance;
        // The overlays are registered with empty builders: the manager can add and remove them by
        // name, which is all the tests look at, without building their contents.
        for (const char* name : {"settings", "Popap_report", "loginAlert", "referal"})
            engine.scenes().registerScene(name, [](Scene&) {});
        // The tested window stands on an object of its own and not in the "settings" overlay, so
        // it can still be used after that overlay is closed.
        GameObject& object = engine.createObject("Settings");
        object.addRectTransform();
        window = &object.addComponent<settingsWindow>();
        window->langText = &object.createChild("Language").addComponent<Text>();
        window->vers = &object.createChild("Version").addComponent<Text>();
        engine.runFrame();
        // The cast gives null if other device services are in use; the test that needs them
        // asserts this first.
        devices = dynamic_cast<HeadlessDeviceServices*>(&DeviceServices::current());
    }
    // These instances outlive the fixture, so they are cleared here, before the engine and the
    // folder go, and the next test starts without them.
    void TearDown() override {
        EpisodeData::instance.reset();
        InstallationLinks::installed.reset();
        Localization::installed.reset();
    }

    // Members are destroyed in reverse order, so the folder goes last, after the engine, and the
    // catalog goes before the engine whose main thread it was given.
    testing::TempDataDir data;
    Engine engine;
    std::unique_ptr<ContentCatalog> catalog;
    MyGameManager* manager = nullptr;
    settingsWindow* window = nullptr;
    HeadlessDeviceServices* devices = nullptr;
};

TEST_F(FlowWindowsTest, TheLanguageButtonCyclesAndStoresEachIndex) {
    Localization::instance().setSelectedIndex(0);
    std::vector<int> stored;
    for (int tap = 0; tap < 3; ++tap) {
        window->buttonTaped(11);
        // A second store opened on the same file reads what was really saved, not the shared
        // store's memory. The fallback -1 is no valid index, so a missing value would show up.
        // With two languages, three taps from 0 give 1, 0, 1.
        stored.push_back(SettingsStore(SettingsStore::shared().file()).getInt("lang", -1));
    }
    EXPECT_EQ(stored, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(window->langText->text(), Localization::instance().languages()[1].nativeName);
    EXPECT_EQ(window->vers->text(), Localization::instance().getText("ver") + applicationVersion());
}

TEST_F(FlowWindowsTest, TheSwitchesStoreTheSoundSettings) {
    window->refresh();
    // The switches toggle, so the expected values below hold only if sound starts switched on.
    // Code 1 is the sound and code 0 the effects, and each must leave the other as it was.
    ASSERT_TRUE(window->soundOn);
    window->switchTaped(1);
    EXPECT_EQ(SettingsStore::shared().getInt("sound"), 0);
    EXPECT_EQ(SettingsStore::shared().getInt("FX"), 1);
    window->switchTaped(0);
    EXPECT_EQ(SettingsStore::shared().getInt("FX"), 0);
    window->switchTaped(1);
    EXPECT_EQ(SettingsStore(SettingsStore::shared().file()).getInt("sound"), 1) << "saved";
}

TEST_F(FlowWindowsTest, TheSlidersAndTheTextSpeedAreStored) {
    window->musicSlider = &window->gameObject().createChild("Music").addComponent<Slider>();
    window->effectsSlider = &window->gameObject().createChild("Effects").addComponent<Slider>();
    window->speedText = &window->gameObject().createChild("Speed").addComponent<Text>();
    window->refresh();
    EXPECT_FLOAT_EQ(window->musicSlider->value(), 1) << "full until moved";
    EXPECT_EQ(window->speedText->text(), Localization::instance().getText("speed_instant"));

    // Channels are numbered as for the switches: 1 is music, 0 is effects. Levels are stored as
    // whole percentages, so 0.42 becomes 42.
    window->volumeSet(1, 0.42f);
    window->volumeSet(0, 0.0f);
    // Opened after both levels are set, so that it reads the file with the two changes in it.
    const SettingsStore saved(SettingsStore::shared().file());
    EXPECT_EQ(saved.getInt("musicLevel"), 42);
    EXPECT_EQ(saved.getInt("FXLevel"), 0);
    // Turning a level down to 0 must not flip the on/off switch, which is stored under a key of
    // its own.
    EXPECT_EQ(saved.getInt("sound"), SettingsStore::shared().getInt("sound")) << "the switches stay";

    window->buttonTaped(13);
    EXPECT_EQ(SettingsStore(SettingsStore::shared().file()).getInt("textSpeed"),
              ReaderSettings::textSpeeds[1]);
    EXPECT_EQ(window->speedText->text(), Localization::instance().getText("speed_fast"));
    // Moves the slider away from the stored level, so that the refresh has something to correct:
    // 42 in the store comes back as 0.42.
    window->musicSlider->setValue(0);
    window->refresh();
    EXPECT_FLOAT_EQ(window->musicSlider->value(), 0.42f) << "shown again as stored";
}

TEST_F(FlowWindowsTest, TheFeedbackMailCarriesTheEscapedIdentifierAndVersion) {
    // Spaces must become %20, since mail programs show a plus sign in a mailto address as it is.
    // For the same reason a real plus is escaped, as %2B.
    EXPECT_EQ(settingsWindow::escapeURL("123 v: 1.4 android"), "123%20v%3A%201.4%20android");
    EXPECT_EQ(settingsWindow::feedbackAddress("help@example.org", "123 v: 1.4 android"),
              "mailto:help@example.org?subject=&body=123%20v%3A%201.4%20android");
    EXPECT_EQ(settingsWindow::escapeURL("a+b"), "a%2Bb");
}

TEST_F(FlowWindowsTest, TheButtonsOpenTheInstallationsAddresses) {
    ASSERT_NE(devices, nullptr);
    auto links = std::make_unique<InstallationLinks>();
    links->termsOfUse = "https://example.org/terms";
    links->feedbackEmail = "help@example.org";
    InstallationLinks::installed.install(std::move(links));
    window->buttonTaped(4);
    window->buttonTaped(12);
    // Makes sure two addresses are there before size() - 2 is used as an index, as the unsigned
    // subtraction would wrap on a shorter list. Counting from the end ignores addresses opened
    // earlier.
    ASSERT_GE(devices->openedAddresses().size(), 2u);
    EXPECT_EQ(devices->openedAddresses()[devices->openedAddresses().size() - 2], "https://example.org/terms");
    EXPECT_TRUE(
        devices->openedAddresses().back().starts_with("mailto:help@example.org?subject=&body=%20v%3A%20"));
}

// Code 6 opens the referral overlay on top and leaves the settings open; code 5 then removes the
// settings.
TEST_F(FlowWindowsTest, CloseAndReferralGoThroughTheManager) {
    manager->topMenuButtonTaped(0);
    ASSERT_TRUE(manager->sceneManager->isAdded("settings"));
    window->buttonTaped(6);
    EXPECT_TRUE(manager->sceneManager->isAdded("referal"));
    window->buttonTaped(5);
    EXPECT_FALSE(manager->sceneManager->isAdded("settings"));
}

struct ReportCase {
    const char* name;
    int code;
    const char* typed;
    // Empty when the callback must not run at all, which differs from an answer with empty text,
    // as in SendNothing and Cancel.
    std::optional<std::string> answer;
};

class ReportFormTest : public FlowWindowsTest, public ::testing::WithParamInterface<ReportCase> {};

// Code 2 answers with the typed text, 1 with "-1" and 0 with empty text. Code 7 gives no answer,
// yet the form still closes and the manager stops waiting, so a later report does not find an old
// callback.
TEST_P(ReportFormTest, TheFormAnswersOnceAndCloses) {
    std::vector<std::string> answers;
    manager->showBugReport([&](std::string text) { answers.push_back(text); });
    GameObject& object = engine.createObject("Report");
    object.addRectTransform();
    auto& form = object.addComponent<ReportController>();
    form.input = &object.addComponent<InputField>();
    form.input->setText(GetParam().typed);
    engine.runFrame();
    form.buttonTaped(GetParam().code);
    EXPECT_EQ(answers.empty(), !GetParam().answer.has_value());
    if (GetParam().answer) {
        EXPECT_EQ(answers, std::vector<std::string>{*GetParam().answer});
    }
    EXPECT_FALSE(manager->cachedStringResult.waiting());
    EXPECT_FALSE(manager->sceneManager->isAdded("Popap_report"));
}

INSTANTIATE_TEST_SUITE_P(
    , ReportFormTest,
    ::testing::Values(ReportCase{"Send", 2, "the bubble is empty", "the bubble is empty"},
                      ReportCase{"SendNothing", 2, "", ""}, ReportCase{"LoginFailed", 1, "x", "-1"},
                      ReportCase{"Cancel", 0, "x", ""}, ReportCase{"Unknown", 7, "x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowWindowsTest, TheLoginSuggestionOpensTheSettingsOrJustCloses) {
    // The controller stands outside the "loginAlert" overlay, so one object can be tapped again
    // after the first tap has closed it.
    LoginAlertController& suggestion = engine.createObject("Suggestion").addComponent<LoginAlertController>();
    manager->sceneManager->loadSceneAdditive("loginAlert");
    suggestion.buttonTaped(false);
    EXPECT_FALSE(manager->sceneManager->isAdded("loginAlert"));
    EXPECT_FALSE(manager->sceneManager->isAdded("settings"));
    manager->sceneManager->loadSceneAdditive("loginAlert");
    suggestion.buttonTaped(true);
    EXPECT_FALSE(manager->sceneManager->isAdded("loginAlert"));
    EXPECT_TRUE(manager->sceneManager->isAdded("settings"));
}

TEST_F(FlowWindowsTest, ASecondAlertReplacesTheFirstAndOkRunsOnlyItsAction) {
    AlertManager& alerts = *AlertManager::instance;
    GameObject& view = engine.createObject("Alert");
    view.setActive(false);
    alerts.alertView = &view;
    alerts.alertTitle = &view.createChild("Title").addComponent<Text>();
    alerts.alertText = &view.createChild("Text").addComponent<Text>();
    alerts.CancelButton = &view.createChild("Cancel");
    std::vector<int> pressed;
    // This action must never run: the second alert takes over title, text and action before OK is
    // pressed.
    alerts.showAlert("one", "first", true, true, [&] { pressed.push_back(1); });
    alerts.showAlert("two", "second", false, true, [&] { pressed.push_back(2); });
    EXPECT_TRUE(view.activeSelf());
    EXPECT_EQ(alerts.alertTitle->text(), "two");
    EXPECT_EQ(alerts.alertText->text(), "second");
    EXPECT_FALSE(alerts.CancelButton->activeSelf());
    alerts.presbuttonOK();
    // The first press already used up the action, so a second press adds nothing and the list
    // holds a single 2.
    alerts.presbuttonOK();
    EXPECT_EQ(pressed, std::vector<int>{2});

    // This alert brings no action of the test's own, so OK must leave the list as it was; another
    // 2 would mean that an old action had been kept.
    alerts.showInternetAlert();
    EXPECT_EQ(alerts.alertTitle->text(), AlertManager::internetTitle());
    EXPECT_EQ(alerts.alertText->text(), AlertManager::internetText());
    alerts.presbuttonOK();
    EXPECT_EQ(pressed, std::vector<int>{2});
}

} // namespace
} // namespace amorelle
