// The settings overlay of a player logged in with VK: the VK button's place tells the account's e-mail
// address, or that it is unknown; kept under settings/ of the screenshot folder in both languages.
#include "EditorStage.h"

#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/widgets/GetEmailIfAvailable.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/SoftwareRenderer.h"
#include "platform/Text.h"
#include "scenes/FlowScenes.h"
#include "server/SocialLogin.h"
#include "support/LayoutFaults.h"
#include "support/ScreenshotFolder.h"
#include "story/Fade.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace amorelle {
namespace {

// One state of the account and what the settings must show for it; the name also goes into the
// test's name and the picture's file name.
struct AccountCase {
    const char* name;
    bool loggedIn;
    const char* email;
    const char* shown; // nothing: the row is not there
};

class SettingsAccountTest : public ::testing::TestWithParam<std::tuple<int, AccountCase>> {
protected:
    void TearDown() override { Localization::installed.reset(); }
};

TEST_P(SettingsAccountTest, TheVkPlaceTellsTheAccountsEmail) {
    const auto& [language, c] = GetParam();
    testing::EditorStage stage;
    Engine& engine = stage.engine;
    MyGameManager& manager = *MyGameManager::instance;
    // The scenes must be registered before the settings can be loaded, and the flow frame built
    // before the fade is used below.
    registerFlowScenes(engine.scenes());
    buildFlowFrame(manager.gameObject());
    Localization::instance().setSelectedIndex(language);
    DesktopVkLogin vk(SocialIdentity{"501", "token", c.email});
    stage.social->vkLogin = &vk;
    // Two sides have to agree on the log-in: the VK login, which holds the e-mail, and the
    // player's identity, told the same id 501.
    if (c.loggedIn) {
        vk.startLogin();
        stage.social->identity().vkLoggedIn("501");
    }
    // Takes the black cover off, or the picture saved at the end would show nothing of the
    // settings.
    manager.fade->MakeAllBlack(false, nullptr);
    manager.sceneManager->loadSceneAdditive(sceneNames::settings);
    engine.runFor(1);

    Scene* settings = engine.scenes().find(sceneNames::settings);
    ASSERT_NE(settings, nullptr);
    GameObject* account = nullptr;
    // A lambda cannot call itself by name, so it is handed in as self; the return type is stated
    // because the call stands inside its own body. The walk takes in inactive objects too, since
    // without a log-in the row exists but is hidden.
    auto search = [&account](GameObject& at, auto& self) -> void {
        if (at.name() == "VkAccount") account = &at;
        for (const auto& child : at.children()) self(*child, self);
    };
    for (const auto& root : settings->roots()) search(*root, search);
    ASSERT_NE(account, nullptr);
    // Judged through the parents, so a row under a hidden parent counts as hidden.
    EXPECT_EQ(account->activeInHierarchy(), c.shown != nullptr);
    if (c.shown) {
        EXPECT_EQ(account->find("Email")->getComponent<Text>()->text(), c.shown);
    }
    // Compared with an empty list, not just tested for emptiness, so that a failure prints the
    // faults found.
    EXPECT_EQ(testing::layoutFaults(engine), std::vector<std::string>{});

    // Attached for a single frame, which draws the settled state, and detached before it goes out
    // of scope; the picture is then saved from the renderer itself.
    SoftwareRenderer renderer{828, 1792};
    engine.setRenderer(&renderer);
    engine.runFrame();
    engine.setRenderer(nullptr);
    ASSERT_TRUE(renderer
                    .savePng(testing::screenshotFolder("settings") /
                             (std::string(c.name) + (language == 0 ? "_ru" : "_en") + ".png"))
                    .ok());
}

// Two languages by three accounts make six tests, each named like its picture: vk_email_ru, for
// example. GoogleTest wants these names unique and without spaces.
INSTANTIATE_TEST_SUITE_P(BothLanguages, SettingsAccountTest,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(AccountCase{"anonymous", false, "", nullptr},
                                                              AccountCase{"vk_email", true,
                                                                          "lina.pavlova@example.org",
                                                                          "lina.pavlova@example.org"},
                                                              AccountCase{"vk_no_email", true, "",
                                                                          GetEmailIfAvailable::unknownText})),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    (std::get<0>(info.param) == 0 ? "_ru" : "_en");
                         });

} // namespace
} // namespace amorelle
