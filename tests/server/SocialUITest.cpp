/*
 * Takes the log-in screen through its opening frame, once with a network and once without. The
 * screen() helper sets the component's inputs before that frame runs and counts loginCompleted,
 * the signal both tests watch.
 */
#include "server/SocialUI.h"

#include "server/SocialManager.h"
#include "support/ClientSide.h"
#include "support/ScriptedHttpClient.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class SocialUITest : public ::testing::Test {
protected:
    // Runs after all members are built, so http is ready although it is declared further down.
    SocialUITest() { client.startRun(http, ServerSettings{"https://game.test/", "AB"}); }

    SocialUI& screen(bool network, bool needPrices) {
        auto& ui = client.engine.createObject("screen").addComponent<SocialUI>();
        ui.socialManager = client.social;
        ui.alerts = &client.alerts;
        ui.isNetworkReachable = [network] { return network; };
        ui.needPrices = needPrices;
        ui.loginCompleted = [this] { ++completed; };
        client.engine.runFrame();
        return ui;
    }

    testing::ClientSide client;
    testing::ScriptedHttpClient http{client.engine.mainThread()};
    int completed = 0;
};

TEST_F(SocialUITest, LogsInFirstAndWarnsAPlayerWithoutAService) {
    http.answerText(wire::Endpoint::login, R"({"u_id":"58"})");
    SocialUI& ui = screen(true, false);
    EXPECT_TRUE(ui.needLogin);
    // The screen's first frame only sends the log-in; completion has to wait for the answer that
    // settle brings.
    EXPECT_EQ(completed, 0);
    client.settle();
    EXPECT_EQ(completed, 1);
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].title, "Внимание");
    EXPECT_TRUE(client.alerts.shown[0].text.starts_with("Вы не вошли через сервисы."));
}

TEST_F(SocialUITest, WithoutANetworkItWaitsOnlyForThePrices) {
    SocialUI& ui = screen(false, true);
    EXPECT_TRUE(http.sent.empty());
    EXPECT_EQ(completed, 0);
    // Offline, the prices are the one thing still awaited. The second call must not complete the
    // screen again.
    ui.priceRecived();
    ui.priceRecived();
    EXPECT_EQ(completed, 1) << "called once";
    EXPECT_TRUE(ui.screenShowed);
}

} // namespace
} // namespace amorelle
