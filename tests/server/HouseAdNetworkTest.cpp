#include "server/HouseAdNetwork.h"

#include "platform/HttpClient.h"
#include "server/CodeRedemption.h"
#include "server/SocialManager.h"
#include "support/ClientSide.h"
#include "support/GameServerProcess.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace amorelle {
namespace {

using testing::ClientSide;
using testing::GameServerProcess;

// Keeps the close button of the shown advertisement for the test to press.
class HeldPresenter final : public HouseAdPresenter {
public:
    void present(int64_t durationSeconds, std::function<void(bool)> closed) override {
        shownFor = durationSeconds;
        close = std::move(closed);
    }
    int64_t shownFor = 0;
    std::function<void(bool)> close;
};

// The rewards and codes against the real game server: a new account starts with 10 crystals and
// 2 keys; house advertisements last 1 s and credit 2 crystals.
class RewardsServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startServer(1); }
    // The server counts an advertisement's time on its own clock, in whole seconds.
    static void startServer(int houseAdSeconds) {
        server = std::make_unique<GameServerProcess>();
        const std::string dir = server->dataDir().string();
        ok = testing::runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", dir, "config", "set",
                                  "house_ad.seconds", std::to_string(houseAdSeconds)}) &&
             testing::runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", dir, "code", "create",
                                  "Welcome_Gift", "--crystals", "30", "--keys", "1", "--uses", "100"});
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server) << "the game server did not start";
        ASSERT_TRUE(ok) << "the admin commands failed";
    }

    SocialManager& startRun() {
        SocialManager& social =
            client.startRun(http, ServerSettings{server->baseAddress(), server->pinnedKey()});
        house = std::make_unique<HouseAdNetwork>(*client.requests, presenter, social.adUnits());
        social.useAdvertisements(*house, social.adUnits());
        return social;
    }
    void logIn(SocialManager& social) {
        ASSERT_TRUE(client.await([&](ServerResponse done) { social.loginWithCompletion(std::move(done)); }));
        std::optional<ProtoConfig> config;
        social.getConfig([&](const std::optional<ProtoConfig>& got) { config = got; });
        client.settle();
        ASSERT_TRUE(config);
    }
    // The figures the server holds, as the next run's log-in brings them.
    std::pair<int, int> serverBalances() {
        SocialManager& next = startRun();
        logIn(next);
        return {next.coinsCount(), next.keysCount()};
    }

    static inline std::unique_ptr<GameServerProcess> server;
    static inline bool ok = false;
    testing::LogCapture log;
    ClientSide client;
    CurlHttpClient http{client.engine.mainThread()};
    HeldPresenter presenter;
    std::unique_ptr<HouseAdNetwork> house;
};

TEST_F(RewardsServerTest, ACodeChangesTheBalancesOnBothSides) {
    SocialManager& social = startRun();
    logIn(social);
    CodeRedemption codes(social, &client.alerts, &client.busy);
    codes.submit("welcome_gift");
    client.settle();
    EXPECT_EQ(social.coinsCount(), 40);
    EXPECT_EQ(social.keysCount(), 3);
    EXPECT_EQ(serverBalances(), std::make_pair(40, 3));
}

TEST_F(RewardsServerTest, ADailyBonusClaimedTwiceInADayIsGrantedOnce) {
    SocialManager& social = startRun();
    logIn(social);
    std::vector<bool> got;
    ASSERT_TRUE(social.getRewardWithType(RewardEnum::DailyReward, [&](bool taken) { got.push_back(taken); }));
    client.settle();
    EXPECT_EQ(social.coinsCount(), 15);
    // A client that believes a day has passed (its last bonus at time 0) is refused by the server's own
    // clock.
    social.rewardTimers().dailyBonusTaken(0);
    ASSERT_TRUE(social.getRewardWithType(RewardEnum::DailyReward, [&](bool taken) { got.push_back(taken); }));
    client.settle();
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0]);
    EXPECT_EQ(serverBalances().first, 15);
}

// Advertisements of an hour: one closed at once is ended early however slowly the machine answers,
// where a second's could be over on the server's clock before its end reached it.
class LongHouseAdServerTest : public RewardsServerTest {
protected:
    static void SetUpTestSuite() { startServer(3600); }
};

TEST_F(LongHouseAdServerTest, AHouseAdvertisementEndedEarlyCreditsNothing) {
    SocialManager& social = startRun();
    logIn(social);
    std::vector<bool> got;
    ASSERT_TRUE(
        social.getRewardWithType(RewardEnum::TwoCrystalls, [&](bool taken) { got.push_back(taken); }));
    client.settle();
    ASSERT_TRUE(presenter.close) << "the advertisement is shown";
    EXPECT_EQ(presenter.shownFor, 3600);
    std::exchange(presenter.close, nullptr)(true);
    client.settle();
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_EQ(social.coinsCount(), 10);
    EXPECT_EQ(serverBalances().first, 10);
}

TEST_F(RewardsServerTest, AHouseAdvertisementIsCreditedOnceEvenWhenItsEndComesTwice) {
    SocialManager& social = startRun();
    logIn(social);
    std::vector<bool> got;
    ASSERT_TRUE(
        social.getRewardWithType(RewardEnum::TwoCrystalls, [&](bool taken) { got.push_back(taken); }));
    client.settle();
    ASSERT_TRUE(presenter.close);
    // The server's own duration runs on its real clock: a bounded wait past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    std::function<void(bool)> close = std::exchange(presenter.close, nullptr);
    close(true);
    client.settle();
    close(true);
    client.settle();
    EXPECT_EQ(got, std::vector<bool>{true});
    EXPECT_EQ(social.coinsCount(), 12);
    EXPECT_EQ(social.rewardTimers().ad_count(), 1);
    EXPECT_EQ(serverBalances().first, 12);
}

} // namespace
} // namespace amorelle
