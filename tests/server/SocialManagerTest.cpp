/*
 * Runs the account manager through log-in, purchases, story progress and social log-ins, first
 * against a live server process and then against scripted answers. A test calls startRun for a
 * manager, starts an operation, and lets the engine run frames through await or settle until the
 * answer has arrived. Calling startRun again in the same test plays a restart: the manager is new,
 * while the settings store and the data keeper carry over. Results are read from the manager, the
 * settings store, the recorded alerts and, in the scripted half, the exact request bodies.
 */
#include "server/SocialManager.h"

#include "persistence/DataKeeper.h"
#include "persistence/EpisodeData.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "support/ClientSide.h"
#include "support/GameText.h"
#include "support/GameServerProcess.h"
#include "support/LogCapture.h"
#include "support/ScriptedHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace amorelle {
namespace {

using testing::ClientSide;
using testing::GameServerProcess;
using testing::ScriptedHttpClient;
using testing::text;

// Against the real game server, which prices the content of novel 3 from a small catalogue
// (clothes 15 for 5 crystals, hair 3 for 2); a new account starts with 10 crystals and 2 keys.
class SocialManagerServerTest : public ::testing::Test {
protected:
    // One process serves the whole suite, so accounts made by one test are still on it during the
    // next. The tests stay apart because each begins with a fresh settings store and so receives
    // an account of its own.
    static void SetUpTestSuite() {
        server = std::make_unique<GameServerProcess>(GameServerProcess::Options::withContent(
            std::filesystem::path(AMORELLE_FIXTURES_DIR) / "server/content"));
    }
    static void TearDownTestSuite() { server.reset(); }
    // startRun dereferences the pointer without a check. A fatal failure in SetUp makes gtest skip
    // the test body, so a null server ends here as a readable message instead of a crash.
    void SetUp() override { ASSERT_TRUE(server) << "the game server did not start"; }

    // Address and key are read from the same process on each call, so a second run in a test meets
    // the account the first one left behind.
    SocialManager& startRun() {
        return client.startRun(http, ServerSettings{server->baseAddress(), server->pinnedKey()});
    }
    // The result is two optionals deep: the outer one is empty when the callback never came, the
    // inner one when it came without a text. Hence the checks of the form answer && *answer before
    // **answer is read.
    std::optional<ServerAnswer> logIn(SocialManager& social) {
        return client.await([&](ServerResponse done) { social.loginWithCompletion(std::move(done)); });
    }

    static inline std::unique_ptr<GameServerProcess> server;
    // Declared before the client and therefore destroyed after it, so it is still there for
    // whatever is logged during teardown.
    testing::LogCapture log;
    ClientSide client;
    // Has to follow client: its initializer takes the main thread of client's engine, and members
    // are built in declaration order. Destruction runs the other way, so the HTTP client is gone
    // before the engine it points to.
    CurlHttpClient http{client.engine.mainThread()};
};

// Nothing is stored under u_id here, so the log-in has to create an account.
TEST_F(SocialManagerServerTest, AFirstRunStoresTheNewIdentifier) {
    SocialManager& social = startRun();
    auto answer = logIn(social);
    ASSERT_TRUE(answer && *answer);
    const std::string uid = **answer;
    // "-1" is what a request carries in place of an identifier when the player has none, so it
    // must not come back as a real one.
    EXPECT_NE(uid, "-1");
    EXPECT_EQ(social.identity().serverUID(), uid);
    EXPECT_TRUE(social.identity()._noviyUser());
    EXPECT_TRUE(social.isNeedLoadEpisodeFirst());
    EXPECT_TRUE(social.isServerLogined());
    EXPECT_EQ(social.coinsCount(), 10);
    EXPECT_EQ(social.keysCount(), 2);
    // Saved, not only kept in memory: a store read from the file knows it.
    EXPECT_EQ(SettingsStore(SettingsStore::shared().file()).getString("u_id"), uid);
}

// A stored "-1" counts as having no identifier, so the server's one is taken over. A valid stored
// identifier is kept instead, as the scripted test with 57 and 999 shows.
TEST_F(SocialManagerServerTest, AStoredMinusOneIsReplaced) {
    SettingsStore::shared().setString("u_id", "-1");
    SocialManager& social = startRun();
    auto answer = logIn(social);
    ASSERT_TRUE(answer && *answer);
    EXPECT_NE(**answer, "-1");
    EXPECT_TRUE(social.identity()._noviyUser());
    EXPECT_EQ(SettingsStore::shared().getString("u_id"), **answer);
}

// A restored backup, or a data folder pointed at another server: the stored identifier is
// unknown there. The game logs in as a new player, keeps its story progress, and says so once.
TEST_F(SocialManagerServerTest, AnIdentifierTheServerDoesNotKnowBecomesANewAccount) {
    // Has 32 characters like the identifiers this server hands out (see the size check below), so
    // its length does not set it apart from a known one.
    const std::string lost = "0123456789abcdef0123456789abcdef";
    SettingsStore::shared().setString("u_id", lost);
    // Progress made under the old account: episode index 4 of novel 3 has to be unchanged after
    // the account is replaced.
    client.dataKeeper.getData("n3", "_LastEpisodeIndex").setData(4);
    SocialManager& social = startRun();
    auto answer = logIn(social);
    ASSERT_TRUE(answer && *answer);
    const std::string fresh = **answer;
    EXPECT_NE(fresh, lost);
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_EQ(SettingsStore(SettingsStore::shared().file()).getString("u_id"), fresh);
    EXPECT_TRUE(social.isServerLogined());
    EXPECT_EQ(social.keysCount(), 2) << "the new account's balances";
    // A first run without progress expects true at this point. Here the account is new but the
    // player is not, and true would send them back to the beginning.
    EXPECT_FALSE(social.isNeedLoadEpisodeFirst()) << "the first novel is not started over";
    EXPECT_EQ(client.dataKeeper.getData("n3", "_LastEpisodeIndex").data(), 4);
    // Fatal on purpose, since the next line indexes the list.
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].text, text("acc_lost"));

    // The next run logs in with the new identifier and says nothing.
    SocialManager& nextRun = startRun();
    auto again = logIn(nextRun);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(**again, fresh);
    // The alert recorder belongs to client and collects over both runs, so a count that is still 1
    // means the second run added nothing.
    EXPECT_EQ(client.alerts.shown.size(), 1u);
}

// Once logged in, the manager answers from what it holds, calling back before loginWithCompletion
// returns. Callers must be ready for their callback to run inside the call.
TEST_F(SocialManagerServerTest, ASecondLogInAnswersAtOnceWithoutARequest) {
    SocialManager& social = startRun();
    auto first = logIn(social);
    ASSERT_TRUE(first && *first);
    std::optional<ServerAnswer> second;
    // Called directly and not through await, which would run frames and hide a late answer.
    social.loginWithCompletion([&](ServerAnswer answer) { second = std::move(answer); });
    ASSERT_TRUE(second.has_value()) << "answered before any frame ran";
    EXPECT_EQ(*second, *first);
    // No work handed to the main thread's workers means that no request is under way.
    EXPECT_EQ(client.engine.mainThread().outstandingWork(), 0);
}

// Follows one purchase through two balances. The local copy goes 10 - 1 = 9 while the server's
// goes 10 - 5 = 5, and the log-in of the next run replaces the local figure with the server's.
TEST_F(SocialManagerServerTest, AfterAPurchaseAndANewLogInTheBalancesAreTheServers) {
    SocialManager& firstRun = startRun();
    ASSERT_TRUE(logIn(firstRun));
    auto content = client.await(
        [&](ServerResponse done) { firstRun.preparePayingContentForEpisode("3", std::move(done)); });
    ASSERT_TRUE(content && *content);
    // Means something only after the content has been loaded: before that, isNeedPayFor returns
    // false for any item asked about in NothingIsChargedBeforeTheContentHasBeenLoaded.
    EXPECT_TRUE(firstRun.isNeedPayFor("15", ContentType::ClothesType));

    // The player's copy claims the dress costs 1; the server charges its own price, 5.
    firstRun.setCoinsCount(firstRun.coinsCount() - 1);
    auto unlocked = client.await([&](ServerResponse done) {
        firstRun.ulockContent("3", "15", "1", ContentType::ClothesType, std::move(done));
    });
    ASSERT_TRUE(unlocked && *unlocked);
    EXPECT_FALSE(firstRun.isNeedPayFor("15", ContentType::ClothesType));
    // ulockContent leaves the local balance to its caller: this is the 9 set above, even though
    // the server has answered and charged 5.
    EXPECT_EQ(firstRun.coinsCount(), 9);
    firstRun.spendKey();
    EXPECT_EQ(firstRun.keysCount(), 1);
    // spendKey offers no callback to wait for, so settle lets its work finish before the next run
    // asks the server for the balances.
    client.settle();

    SocialManager& nextRun = startRun();
    int coinEvents = 0;
    // Connected before the log-in, because the event under test is raised while the log-in's
    // answer is applied. One answer is expected to raise it once.
    auto connection = nextRun.CoinsUpdated.connect([&] { ++coinEvents; });
    ASSERT_TRUE(logIn(nextRun));
    EXPECT_EQ(nextRun.coinsCount(), 5);
    EXPECT_EQ(nextRun.keysCount(), 1);
    EXPECT_EQ(coinEvents, 1);
    EXPECT_FALSE(nextRun.identity()._noviyUser());

    // The new manager starts without a content list, so it has to load one before its answers
    // about clothes and hair can come from the server's record.
    auto refilled = client.await(
        [&](ServerResponse done) { nextRun.preparePayingContentForEpisode("3", std::move(done)); });
    ASSERT_TRUE(refilled && *refilled);
    EXPECT_FALSE(nextRun.isNeedPayFor("15", ContentType::ClothesType)) << "the server's list has it";
    // Hair 3 was never bought, which shows that the reload did not simply make everything free.
    EXPECT_TRUE(nextRun.isNeedPayFor("3", ContentType::HairType));
}

// Both orders claim a price of 0, yet the next log-in reports 10 - 5 - 2 = 3 crystals: the prices
// sent by the client have no say in what is charged.
TEST_F(SocialManagerServerTest, AWholeLookIsChargedAtTheServersPrices) {
    SocialManager& firstRun = startRun();
    ASSERT_TRUE(logIn(firstRun));
    // Provides a content list without asking the server, so that the unlock has something to
    // record into.
    firstRun.fakeContent();
    auto unlocked = client.await([&](ServerResponse done) {
        firstRun.ulockMultiContent("3",
                                   {ProtoContentOrder("15", "0", ContentType::ClothesType),
                                    ProtoContentOrder("3", "0", ContentType::HairType)},
                                   std::move(done));
    });
    ASSERT_TRUE(unlocked && *unlocked);
    EXPECT_FALSE(firstRun.isNeedPayFor("3", ContentType::HairType));

    SocialManager& nextRun = startRun();
    ASSERT_TRUE(logIn(nextRun));
    EXPECT_EQ(nextRun.coinsCount(), 10 - 5 - 2);
}

// The flag is stored under the novel's number followed by _comp. It is read back through a second
// store opened on the same file, which proves that it was written and would hold after a restart.
TEST_F(SocialManagerServerTest, CompletingANovelIsToldOnce) {
    SocialManager& social = startRun();
    ASSERT_TRUE(logIn(social));
    auto first = client.await([&](ServerResponse done) { social.completeNovel("3", std::move(done)); });
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(SettingsStore(SettingsStore::shared().file()).getInt("3_comp"), 1);

    std::optional<ServerAnswer> second;
    social.completeNovel("3", [&](ServerAnswer answer) { second = std::move(answer); });
    ASSERT_TRUE(second.has_value()) << "answered at once";
    // The repeated call still reports to its caller, but with an empty answer, since no server was
    // asked.
    EXPECT_FALSE(second->has_value());
    EXPECT_EQ(client.engine.mainThread().outstandingWork(), 0);
}

// The player is logged in before the attempt, so there is an identifier that a refused social
// log-in could wrongly overwrite.
TEST_F(SocialManagerServerTest, AVkIdentityTheServerCannotConfirmChangesNothing) {
    SocialManager& social = startRun();
    auto uid = logIn(social);
    ASSERT_TRUE(uid && *uid);
    DesktopVkLogin vk(SocialIdentity{"111", "unconfirmed-token", ""});
    // The manager gets a plain address, so vk must live at least until the log-in has called back.
    social.vkLogin = &vk;

    auto answer = client.await([&](ServerResponse done) { social.login_VK_WithCompletion(std::move(done)); });
    ASSERT_TRUE(answer.has_value());
    // An empty answer does not by itself mean failure: the successful VK log-in below ends the
    // same way. The outcome shows in the alert and in the identity.
    EXPECT_FALSE(answer->has_value());
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].text, text("soc_err"));
    EXPECT_EQ(social.identity().serverUID(), **uid);
    EXPECT_FALSE(client.busy.showing());
}

// Answers the real server gives only with a social network behind it, or never: scripted.
class SocialManagerScriptedTest : public ::testing::Test {
protected:
    SocialManager& startRun() { return client.startRun(http, ServerSettings{"https://game.test/V/", "AB"}); }
    // Queues the record for a coming log-in request, so it has to be called before the frames that
    // deliver the answer. Queued answers are used once and in order; a request that finds none
    // left fails.
    void answerLogin(nlohmann::json record) { http.answerText(wire::Endpoint::login, record.dump()); }
    std::optional<ServerAnswer> logIn(SocialManager& social) {
        return client.await([&](ServerResponse done) { social.loginWithCompletion(std::move(done)); });
    }

    testing::LogCapture log;
    ClientSide client;
    // Placed after client for the same reason as in the server suite: it is built on the engine's
    // main thread.
    ScriptedHttpClient http{client.engine.mainThread()};
};

// The answer is applied in part: the balance of 12 is taken, while 999 is ignored because 57 is
// already a valid identifier.
TEST_F(SocialManagerScriptedTest, AnotherIdentifierInTheAnswerDoesNotReplaceAValidOne) {
    SettingsStore::shared().setString("u_id", "57");
    SocialManager& social = startRun();
    answerLogin({{"u_id", "999"}, {"c", 12}});
    auto answer = logIn(social);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, "57");
    EXPECT_EQ(SettingsStore::shared().getString("u_id"), "57");
    EXPECT_EQ(social.coinsCount(), 12);
    EXPECT_FALSE(social.identity()._noviyUser());
    // Bodies are compared as text, so the order of the fields and the quotes around values are
    // part of what is fixed here.
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::login), std::vector<std::string>{R"({"u_id":"57","u_gc":"-1"})"});
}

// A short text such as "err" is passed on as it came and never applied. The balance of 4, set
// beforehand, would reveal a reset, and no identifier is stored.
TEST_F(SocialManagerScriptedTest, AShortAnswerReachesTheCallerUnchanged) {
    SocialManager& social = startRun();
    social.setCoinsCount(4);
    http.answerText(wire::Endpoint::login, "err");
    auto answer = logIn(social);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, ServerAnswer("err"));
    EXPECT_FALSE(social.identity().userDataUpdated());
    EXPECT_EQ(social.coinsCount(), 4);
    EXPECT_FALSE(SettingsStore::shared().hasKey("u_id"));
}

// Longer than "err" but not JSON, as a proxy between client and server might send. The caller
// still receives the raw text, and the balance of 4 survives.
TEST_F(SocialManagerScriptedTest, AnAnswerThatIsNoRecordAppliesNothing) {
    SocialManager& social = startRun();
    social.setCoinsCount(4);
    http.answerText(wire::Endpoint::login, "<html>gateway</html>");
    auto answer = logIn(social);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, ServerAnswer("<html>gateway</html>"));
    EXPECT_FALSE(social.identity().userDataUpdated());
    EXPECT_EQ(social.coinsCount(), 4);
}

TEST_F(SocialManagerScriptedTest, LogInsAskedForMeanwhileShareOneRequest) {
    SocialManager& social = startRun();
    answerLogin({{"u_id", "58"}});
    std::vector<ServerAnswer> answers;
    social.loginWithCompletion([&](ServerAnswer answer) { answers.push_back(answer); });
    // Issued before any frame has run, so the first log-in is still open. This caller is added to
    // those waiting for it, and one answer of 58 serves both.
    social.loginWithCompletion([&](ServerAnswer answer) { answers.push_back(answer); });
    client.settle();
    // The record holds no key, so the free key is asked for as well; the log-in itself goes once.
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::login).size(), 1u);
    EXPECT_EQ(answers, (std::vector<ServerAnswer>{"58", "58"}));
}

// The higher counter wins for each novel: max(2, 4) = 4 for novel 3 and max(5, 2) = 5 for novel 7.
// An old record on the server can therefore not take back episodes already played on this device.
TEST_F(SocialManagerScriptedTest, TheServersEpisodeCountersRaiseTheLocalOnes) {
    client.dataKeeper.getData("n3", "_LastEpisodeIndex").setData(2);
    client.dataKeeper.getData("n7", "_LastEpisodeIndex").setData(5);
    SocialManager& social = startRun();
    // The counters arrive as a string inside the record, with single quotes around the keys, so
    // they need a parsing step of their own.
    answerLogin({{"u_id", "58"}, {"sav", "{'3':4,'7':2}"}});
    ASSERT_TRUE(logIn(social));
    EXPECT_EQ(client.dataKeeper.getData("n3", "_LastEpisodeIndex").data(), 4);
    EXPECT_EQ(client.dataKeeper.getData("n7", "_LastEpisodeIndex").data(), 5);
    // Raising the counter of novel 3 also leaves a progress record for it on disc, one without any
    // keys.
    auto progress = DiscSaveable::LoadFromDisc<EpisodeData>("n3");
    ASSERT_TRUE(progress.has_value());
    EXPECT_TRUE(progress->keys().empty());
}

// Only the server's word that it does not know the identifier replaces it; a failure keeps it.
struct LostAccountCase {
    const char* name;
    long firstStatus; // 0: no answer at all
    // Whether a second answer is queued behind the first. In the 500 and 429 cases it is queued
    // but must stay unused, which shows that no repeat was attempted.
    bool freshLoginAnswers;
    const char* uidAfter;
    size_t alerts;
};

// Takes WithParamInterface rather than TestWithParam because the fixture already derives from
// ::testing::Test, and a second copy of that base would be ambiguous.
class LostAccount : public SocialManagerScriptedTest,
                    public ::testing::WithParamInterface<LostAccountCase> {};

TEST_P(LostAccount, IsReplacedOnlyWhenTheServerSaysItIsUnknown) {
    const LostAccountCase& c = GetParam();
    SettingsStore::shared().setString("u_id", "57");
    SocialManager& social = startRun();
    // With status 0 nothing is queued, so the request fails without any answer from a server.
    if (c.firstStatus > 0) {
        HttpResponse refused;
        refused.isHttpError = true;
        refused.status = c.firstStatus;
        refused.text = "err";
        http.answer(wire::Endpoint::login, refused);
    }
    // Must come after the refusal: answers are handed out in order, and this one is meant for the
    // repeated log-in.
    if (c.freshLoginAnswers) answerLogin({{"u_id", "58"}, {"c", 10}, {"k", 2}});
    auto answer = logIn(social);
    ASSERT_TRUE(answer.has_value()) << "the caller always hears back";
    EXPECT_EQ(SettingsStore::shared().getString("u_id"), c.uidAfter);
    EXPECT_EQ(client.alerts.shown.size(), c.alerts);
    // Stays false even in the Unknown case, where 58 has replaced 57.
    EXPECT_FALSE(social.identity()._noviyUser());
    std::vector<std::string> expected = {R"({"u_id":"57","u_gc":"-1"})"};
    // Only 404 leads to a second request, this time without an identifier. The other statuses must
    // leave exactly one body.
    if (c.firstStatus == 404) expected.emplace_back(R"({"u_id":"-1","u_gc":"-1"})");
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::login), expected);
}

// In the second case the 404 is followed by a failed fresh log-in: 57 stays stored and no alert
// appears, so the old identifier is given up only once a new one is in hand. The last argument
// turns the case names into test names, which gtest requires to be unique.
INSTANTIATE_TEST_SUITE_P(Answers, LostAccount,
                         ::testing::Values(LostAccountCase{"Unknown", 404, true, "58", 1},
                                           LostAccountCase{"UnknownAndTheFreshLogInFails", 404, false, "57",
                                                           0},
                                           LostAccountCase{"ServerError", 500, true, "57", 0},
                                           LostAccountCase{"TooMany", 429, true, "57", 0},
                                           LostAccountCase{"NoAnswer", 0, false, "57", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The record names account 80 in both cases. In "restored" the player moves to 80, in "bound" they
// stay on 57, and expectedText is the localization key of the message that tells them which
// happened.
struct SocialCase {
    const char* name;
    int n;
    const char* expectedText;
    const char* expectedUid;
};

class SocialRecords : public SocialManagerScriptedTest, public ::testing::WithParamInterface<SocialCase> {};

TEST_P(SocialRecords, VkLogInShowsWhatHappenedToTheAccount) {
    SettingsStore::shared().setString("u_id", "57");
    SocialManager& social = startRun();
    DesktopVkLogin vk(SocialIdentity{"111", "vk-token", ""});
    social.vkLogin = &vk;
    answerLogin({{"u_id", "80"}, {"n", GetParam().n}, {"v", true}});

    auto answer = client.await([&](ServerResponse done) { social.login_VK_WithCompletion(std::move(done)); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    // The identifier held so far travels along with the VK user and token, so one request tells
    // the server about both accounts.
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::login),
              std::vector<std::string>{R"({"u_id":"57","u_vk":"111","u_vk_t":"vk-token","u_gc":"-1"})"});
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].title, text("успешно"));
    EXPECT_EQ(client.alerts.shown[0].text, text(GetParam().expectedText));
    EXPECT_EQ(social.identity().serverUID(), GetParam().expectedUid);
    EXPECT_EQ(SettingsStore::shared().getString("u_id"), GetParam().expectedUid);
    EXPECT_TRUE(social.isLogined_VK());
    // Exactly one show followed by one hide: an extra call or a missing hide would fail here.
    EXPECT_EQ(client.busy.calls, (std::vector<bool>{true, false}));
}

TEST_P(SocialRecords, FacebookLogInShowsWhatHappenedToTheAccount) {
    SettingsStore::shared().setString("u_id", "57");
    SocialManager& social = startRun();
    DesktopFacebookLogin facebook(SocialIdentity{"222", "fb-token", ""});
    social.facebookLogin = &facebook;
    answerLogin({{"u_id", "80"}, {"n", GetParam().n}, {"f", true}});

    auto answer = client.await([&](ServerResponse done) { social.login_FB_WithCompletion(std::move(done)); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::login),
              std::vector<std::string>{R"({"u_id":"57","u_fb":"222","u_fb_t":"fb-token","u_gc":"-1"})"});
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].text, text(GetParam().expectedText));
    EXPECT_EQ(social.identity().serverUID(), GetParam().expectedUid);
    // The Facebook user identifier is what gets stored, not the token.
    EXPECT_EQ(SettingsStore::shared().getString("fbid"), "222");
    EXPECT_TRUE(social.isLogined_FB());
}

INSTANTIATE_TEST_SUITE_P(Records, SocialRecords,
                         ::testing::Values(SocialCase{"restored", 3, "soc_restore", "80"},
                                           SocialCase{"bound", 0, "soc_reg", "57"}),
                         [](const ::testing::TestParamInfo<SocialCase>& info) { return info.param.name; });

// Providers built without an identity call back empty-handed. Each attempt must still answer its
// caller, take the busy overlay down and show one alert, all without a request.
TEST_F(SocialManagerScriptedTest, SocialLogInsThatYieldNoIdentitySendNothing) {
    SocialManager& social = startRun();
    DesktopVkLogin vkOff;
    DesktopFacebookLogin facebookOff;
    social.vkLogin = &vkOff;
    social.facebookLogin = &facebookOff;

    // The two lambdas have different types, so both are wrapped in std::function to fit into one
    // list.
    for (const auto& start : {std::function<void(ServerResponse)>([&](ServerResponse done) {
                                  social.login_VK_WithCompletion(std::move(done));
                              }),
                              std::function<void(ServerResponse)>([&](ServerResponse done) {
                                  social.login_FB_WithCompletion(std::move(done));
                              })}) {
        auto answer = client.await(start);
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->has_value());
        EXPECT_FALSE(client.busy.showing());
    }
    EXPECT_TRUE(http.sent.empty());
    ASSERT_EQ(client.alerts.shown.size(), 2u);
    EXPECT_EQ(client.alerts.shown[0].title, text("Внимание"));
    EXPECT_EQ(client.alerts.shown[1].text, text("soc_err"));
}

// The provider does deliver an identity here, but no log-in answer is queued, so it is the request
// that fails. userDataUpdated staying false shows that no record was applied.
TEST_F(SocialManagerScriptedTest, ASocialLogInWhoseRequestFailsShowsTheErrorAndAppliesNothing) {
    SettingsStore::shared().setString("u_id", "57");
    SocialManager& social = startRun();
    DesktopVkLogin vk(SocialIdentity{"111", "vk-token", ""});
    social.vkLogin = &vk;
    auto answer = client.await([&](ServerResponse done) { social.login_VK_WithCompletion(std::move(done)); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(social.identity().userDataUpdated());
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].text, text("soc_err"));
    EXPECT_FALSE(client.busy.showing());
}

// With no content list at all, nothing has to be paid for. This differs from a list that was
// loaded and is empty, where every item asked about costs.
TEST_F(SocialManagerScriptedTest, NothingIsChargedBeforeTheContentHasBeenLoaded) {
    SocialManager& social = startRun();
    for (ContentType kind :
         {ContentType::DialogType, ContentType::ClothesType, ContentType::AccessType, ContentType::HairType})
        EXPECT_FALSE(social.isNeedPayFor("15", kind));
}

TEST_F(SocialManagerScriptedTest, AFailedContentRequestEmptiesTheKeeper) {
    SocialManager& social = startRun();
    // Queued once, so the first load succeeds and the second finds no answer and fails.
    http.answerText(wire::Endpoint::unlockedContent, R"({"d":"12,15","c":"","a":"7","h":"3"})");
    ASSERT_TRUE(client.await([&](ServerResponse done) { social.preparePayingContentForEpisode("3", done); }));
    EXPECT_FALSE(social.isNeedPayFor("12", ContentType::DialogType));

    auto failed =
        client.await([&](ServerResponse done) { social.preparePayingContentForEpisode("3", done); });
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->has_value());
    // Choice 12 was free a moment ago. A failed load drops the old lists instead of keeping them,
    // so bought items ask for payment until a later load succeeds.
    EXPECT_TRUE(social.isNeedPayFor("12", ContentType::DialogType));
    EXPECT_TRUE(social.isNeedPayFor("7", ContentType::AccessType));
}

TEST_F(SocialManagerScriptedTest, AWholeLookIsSentAsOneArray) {
    SettingsStore::shared().setString("u_id", "57");
    SocialManager& social = startRun();
    social.fakeContent();
    // Neither call passes a callback; nullptr is accepted for it.
    social.ulockMultiContent("3",
                             {ProtoContentOrder("15", "50", ContentType::ClothesType),
                              ProtoContentOrder("3", "20", ContentType::HairType)},
                             nullptr);
    social.ulockMultiContent("3", {}, nullptr);
    // The bodies are there without running a frame, as the requests go out within the call. The
    // orders keep their sequence, prices are sent as strings, ClothesType becomes "2" and HairType
    // "4". An empty look is still sent, with an empty array.
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::unlockMultiContent),
              (std::vector<std::string>{
                  R"({"u_id":"57","n_n":"3","j":[{"v":"15","p":"50","m":"2"},{"v":"3","p":"20","m":"4"}]})",
                  R"({"u_id":"57","n_n":"3","j":[]})"}));
    // The items are free as soon as the call returns, before any answer has come.
    EXPECT_FALSE(social.isNeedPayFor("15", ContentType::ClothesType));
    EXPECT_FALSE(social.isNeedPayFor("3", ContentType::HairType));
}

// No duplicate check is made, neither in the list nor towards the server. A caller that must not
// send an order twice has to ask isNeedPayFor first.
TEST_F(SocialManagerScriptedTest, UnlockingTwiceRecordsTwiceAndSendsTwice) {
    SocialManager& social = startRun();
    social.fakeContent();
    social.ulockContent("3", "15", "50", ContentType::ClothesType, nullptr);
    social.ulockContent("3", "15", "50", ContentType::ClothesType, nullptr);
    EXPECT_EQ(social.currentContent()->clothes, (std::vector<std::string>{"15", "15"}));
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::unlockContent).size(), 2u);
}

// Novel 4 is flagged beforehand, so nothing is sent. Novel 5 has no scripted answer, so telling
// the server fails, yet 5_comp is 1 afterwards and a later call would not try again.
TEST_F(SocialManagerScriptedTest, AFlaggedNovelIsNotToldAgainAndAFailedTellingStillFlags) {
    SocialManager& social = startRun();
    SettingsStore::shared().setInt("4_comp", 1);
    auto flagged = client.await([&](ServerResponse done) { social.completeNovel("4", std::move(done)); });
    ASSERT_TRUE(flagged.has_value());
    EXPECT_FALSE(flagged->has_value());
    EXPECT_TRUE(http.sent.empty());

    auto failed = client.await([&](ServerResponse done) { social.completeNovel("5", std::move(done)); });
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::endNovel).size(), 1u);
    EXPECT_EQ(SettingsStore(SettingsStore::shared().file()).getInt("5_comp"), 1);
}

// The callback is accepted but not run, even though the server answers "ok", so no flow may wait
// on it.
TEST_F(SocialManagerScriptedTest, SavingAnEpisodeNeverCallsBack) {
    SettingsStore::shared().setString("u_id", "57");
    SocialManager& social = startRun();
    http.answerText(wire::Endpoint::saveEpisode, "ok");
    bool called = false;
    social.saveEpisode("3", "4", [&](ServerAnswer) { called = true; });
    // settle ends once the request is done; await would run frames up to its time limit for a
    // callback that does not come.
    client.settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::saveEpisode),
              std::vector<std::string>{R"({"u_id":"57","n":"3","ep":"4"})"});
}

} // namespace
} // namespace amorelle
