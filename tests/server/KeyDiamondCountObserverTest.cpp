/*
 * Checks that a balance display shows the current figures when it starts, follows later changes
 * and lets go of the manager's events once destroyed. The fixture starts a run on a scripted
 * client, and the display's callbacks append each text to a list, so a test compares the whole
 * sequence shown.
 */
#include "server/KeyDiamondCountObserver.h"

#include "server/SocialManager.h"
#include "support/ClientSide.h"
#include "support/ScriptedHttpClient.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class KeyDiamondCountObserverTest : public ::testing::Test {
protected:
    KeyDiamondCountObserverTest() { client.startRun(http, ServerSettings{"https://game.test/", "AB"}); }

    // The callbacks are set before the frame runs, because the component shows its first figures
    // and begins listening in that frame. A callback left out stays empty.
    KeyDiamondCountObserver& display(bool withKeys, bool withDiamonds) {
        auto& observer = client.engine.createObject("balance").addComponent<KeyDiamondCountObserver>();
        observer.socialManager = client.social;
        if (withKeys) observer.keys = [this](const std::string& text) { keysShown.push_back(text); };
        if (withDiamonds)
            observer.diamonds = [this](const std::string& text) { diamondsShown.push_back(text); };
        client.engine.runFrame();
        return observer;
    }

    testing::ClientSide client;
    testing::ScriptedHttpClient http{client.engine.mainThread()};
    std::vector<std::string> keysShown;
    std::vector<std::string> diamondsShown;
};

TEST_F(KeyDiamondCountObserverTest, ShowsTheBalancesAndFollowsThem) {
    client.social->setCoinsCount(1200);
    // The 1200 set beforehand is the first text shown, while the untouched keys begin at 0.
    display(true, true);
    client.social->setCoinsCount(-3);
    client.social->setKeysCount(2);
    EXPECT_EQ(diamondsShown, (std::vector<std::string>{"1200", "-3"}));
    EXPECT_EQ(keysShown, (std::vector<std::string>{"0", "2"}));
}

TEST_F(KeyDiamondCountObserverTest, WithOnlyKeysCrystalChangesAreIgnored) {
    display(true, false);
    client.social->setCoinsCount(5);
    EXPECT_EQ(client.social->CoinsUpdated.listenerCount(), 0u);
    EXPECT_EQ(keysShown, std::vector<std::string>{"0"});
}

TEST_F(KeyDiamondCountObserverTest, AGoneDisplayIsNoLongerTold) {
    KeyDiamondCountObserver& observer = display(true, true);
    observer.gameObject().destroy();
    // The destroyed object gives up its listeners by the end of this frame.
    client.engine.runFrame();
    EXPECT_EQ(client.social->KeysUpdated.listenerCount(), 0u);
    EXPECT_EQ(client.social->CoinsUpdated.listenerCount(), 0u);
    client.social->setKeysCount(9);
    EXPECT_EQ(keysShown, std::vector<std::string>{"0"});
}

} // namespace
} // namespace amorelle
