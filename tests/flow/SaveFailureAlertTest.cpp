/*
 * Proves, once for each interface language, that a record that cannot be written brings up an
 * alert in that language, and brings it up just once. No test calls the alert itself: they make a
 * DurableWriter fail, run engine frames and read the AlertManager's view and texts. Write failures
 * and the Localization outlast a test, so set-up and tear-down clear them.
 */
#include "flow/SaveFailureAlert.h"

#include "flow/AlertManager.h"
#include "platform/ContentCatalog.h"
#include "platform/DataDirectory.h"
#include "platform/DurableWriter.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Text.h"
#include "scenes/FlowScenes.h"
#include "scenes/Novel.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace amorelle {
namespace {

class SaveFailureAlertTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // A failure left by an earlier test would raise the alert before this one has failed
        // anything.
        DataDirectory::forgetWriteFailures();
        Localization::instance().setSelectedIndex(GetParam());
        std::filesystem::create_directories(data.path() / "content");
        buildFlowFrame(services);
        engine.runFrame();
    }
    void TearDown() override {
        DataDirectory::forgetWriteFailures();
        Localization::installed.reset();
    }

    // A record written where no folder can be: under a plain file, as a folder that cannot be written
    // refuses it.
    void failARecord() {
        const auto blocker = data.path() / "not-a-folder";
        std::ofstream(blocker).put('x');
        DurableWriter writer;
        writer.write(blocker / "n1.dat", "record");
        writer.flush();
    }
    bool alertShown() const { return alerts().alertView && alerts().alertView->activeSelf(); }
    AlertManager& alerts() const { return *AlertManager::instance; }
    static std::string text(const char* key) { return Localization::instance().getText(key); }

    // Built in this order and destroyed in reverse: the catalogue needs the folder and the engine,
    // the services need the engine and the catalogue.
    testing::TempDataDir data;
    testing::LogCapture log;
    Engine engine;
    ContentCatalog catalog{engine.mainThread(), (data.path() / "content").string(), data.path() / "cache"};
    GameObject& services = createStoryServices(engine, catalog);
};

TEST_P(SaveFailureAlertTest, ThePlayerIsToldOnceInTheInterfaceLanguage) {
    engine.runFor(1);
    EXPECT_FALSE(alertShown()) << "nothing failed";
    failARecord();
    engine.runFrame();
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(alerts().alertTitle->text(), text("Внимание"));
    EXPECT_EQ(alerts().alertText->text(), text(SaveFailureAlert::textKey));
    // A lookup that handed back the key would pass the line above, so the text must also differ
    // from it.
    EXPECT_NE(alerts().alertText->text(), SaveFailureAlert::textKey) << "the table has the text";

    // Closed by hand, so that a second alert would show as the view becoming active again.
    alerts().alertView->setActive(false);
    failARecord();
    engine.runFor(1);
    EXPECT_FALSE(alertShown()) << "told once a run";
}

TEST_P(SaveFailureAlertTest, AnotherAlertIsClosedFirst) {
    alerts().showInternetAlert();
    failARecord();
    engine.runFor(1);
    EXPECT_EQ(alerts().alertText->text(), AlertManager::internetText()) << "not replaced";
    // The failure was kept while the other alert stood; one frame after closing is enough to show
    // it.
    alerts().alertView->setActive(false);
    engine.runFrame();
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(alerts().alertText->text(), text(SaveFailureAlert::textKey));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SaveFailureAlertTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });

} // namespace
} // namespace amorelle
