// Every endpoint and every economy rule, run against SQLite and against a real PostgreSQL.
#include "support/TestServer.h"

#include "GameRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace amorelle::gameserver::testing {
namespace {

using nlohmann::json;
// Counted in seconds, the unit of the test clock and of last_key_at, so it can be added to or
// taken from startTime directly.
constexpr int64_t hour = 3600;

// The fixture for the scenarios that need no table of cases. The parameter picks the database, so
// one body runs on both backends, and TearDown adds a ledger check to whatever the body asserts.
class EndpointTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { server = std::make_unique<EndpointHarness>(GetParam()); }
    void TearDown() override {
        // GoogleTest still runs TearDown when SetUp throws, and the pointer is then null. The
        // guard keeps the first failure readable instead of adding a crash to it.
        if (server) {
            EXPECT_TRUE(server->ledgerMatchesBalances()) << "a balance differs from its ledger";
        }
    }

    EndpointHarness& s() { return *server; }
    // Drops the reply body, which suits the refusals, where the status is the whole answer.
    int status(wire::Endpoint name, const json& body) { return s().call(name, body).status; }
    // Logs in with an existing identifier and returns the reply. The tests read balances and
    // counters through it, so they see what a player's device would be told rather than raw rows.
    json login(const std::string& uid) { return s().user(uid); }
    // Puts an account into a chosen key state without going through the endpoints. The balance and
    // its ledger row are written in one transaction, because TearDown compares the two.
    void setKeys(const std::string& uid, int64_t keys, int64_t lastKeyAt) {
        auto outcome = s().database->transact([&](SqlSession& sql) {
            sql.execute("UPDATE accounts SET last_key_at = ? WHERE uid = ?", {lastKeyAt, uid});
            // The old balance has to be read before the next update overwrites it, since the
            // ledger row records the change and not the new total. Going from 2 keys to 1 writes
            // -1.
            int64_t current = sql.query("SELECT keys FROM accounts WHERE uid = ?", {uid}).at(0).integer(0);
            sql.execute("UPDATE accounts SET keys = ? WHERE uid = ?", {keys, uid});
            sql.execute("INSERT INTO ledger (account_id, crystals, keys, reason, at) "
                        "SELECT id, 0, ?, 'test', 0 FROM accounts WHERE uid = ?",
                        {keys - current, uid});
            return Commit::Yes;
        });
        // A fatal assertion inside a helper returns from the helper only. The calling test carries
        // on, with the failure already recorded.
        ASSERT_TRUE(outcome.ok());
    }
    // Adds to the balance instead of setting it, so the ledger row takes the same amount and no
    // earlier read is needed. A new account with 10 crystals given 100 holds 110.
    void giveCrystals(const std::string& uid, int64_t crystals) {
        auto outcome = s().database->transact([&](SqlSession& sql) {
            sql.execute("UPDATE accounts SET crystals = crystals + ? WHERE uid = ?", {crystals, uid});
            sql.execute("INSERT INTO ledger (account_id, crystals, keys, reason, at) "
                        "SELECT id, ?, 0, 'test', 0 FROM accounts WHERE uid = ?",
                        {crystals, uid});
            return Commit::Yes;
        });
        ASSERT_TRUE(outcome.ok());
    }

    // Rebuilt by SetUp for each test, so accounts, settings and clock changes do not leak from one
    // test into the next.
    std::unique_ptr<EndpointHarness> server;
};

TEST_P(EndpointTest, AnonymousLogInMakesAnAccountWithTheStartingBalances) {
    // The settings must be in place before the log-in, because the starting balances are applied
    // when the account is made. The second log-in below still shows 25.
    s().setSetting("start.crystals", "25");
    s().setSetting("start.keys", "1");
    json first = s().callJson(wire::Endpoint::login, {{wire::key::uid, "-1"}, {wire::key::gameCenter, "-1"}});
    std::string uid = first["u_id"];
    EXPECT_EQ(uid.size(), 32u);
    EXPECT_EQ(first["c"], 25);
    EXPECT_EQ(first["k"], 1);
    // Zero in "n" means the device keeps the account it has. A value above zero, seen in the
    // social log-in tests, tells it that another account was restored.
    EXPECT_EQ(first["n"], 0);
    EXPECT_FALSE(first.contains("sav"));
    EXPECT_GE(first["m"].get<std::string>().size(), 5u);

    // Logging in with the identifier just received must find the same row. The count of 1 is taken
    // before newAccount adds a second one.
    json again = login(uid);
    EXPECT_EQ(again["u_id"], uid);
    EXPECT_EQ(again["c"], 25);
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM accounts"), 1);
    EXPECT_NE(s().newAccount(), uid) << "every anonymous log-in is a new account";
}

TEST_P(EndpointTest, UnknownIdentifierIsRefusedAndMakesNoAccount) {
    // One real account is present, so the refusal is shown against a table that has rows, and the
    // snapshot covers that account's data too.
    s().newAccount();
    std::string before = s().snapshot();
    EXPECT_EQ(status(wire::Endpoint::login,
                     {{wire::key::uid, "0123456789abcdef0123456789abcdef"}, {wire::key::gameCenter, "-1"}}),
              404);
    EXPECT_EQ(status(wire::Endpoint::saveEpisode,
                     {{wire::key::uid, "0123456789abcdef0123456789abcdef"}, {"n", "3"}, {"ep", "2"}}),
              404);
    EXPECT_EQ(s().snapshot(), before);
}

TEST_P(EndpointTest, SocialIdentityBindsThenRestoresTheAccountWithItsEpisodes) {
    std::string uid = s().newAccount();
    // Two spent keys are what the next save needs: counter 4 means three finished episodes, the
    // first free and two paid for. Counter 2 in novel 7 covers only its free first episode and
    // needs no key.
    s().openEpisodesWithKeys(uid, 2);
    s().callJson(wire::Endpoint::saveEpisode, {{wire::key::uid, uid}, {"n", "3"}, {"ep", "4"}});
    s().callJson(wire::Endpoint::saveEpisode, {{wire::key::uid, uid}, {"n", "7"}, {"ep", "2"}});

    // The identity is not bound to any account yet, so it is attached to the one that is logged
    // in. "n" stays 0 because the account does not change.
    json bound = s().callJson(
        wire::Endpoint::login,
        {{wire::key::uid, uid}, {"u_vk", "111"}, {"u_vk_t", "vk-good"}, {wire::key::gameCenter, "-1"}});
    EXPECT_EQ(bound["n"], 0);
    EXPECT_TRUE(bound["v"]);
    EXPECT_FALSE(bound.contains("sav")) << "sending counters here would wipe the device's own progress";

    // Repeating the log-in with the identity already bound to this same account must look like the
    // first time, not like a restore.
    json same = s().callJson(
        wire::Endpoint::login,
        {{wire::key::uid, uid}, {"u_vk", "111"}, {"u_vk_t", "vk-good"}, {wire::key::gameCenter, "-1"}});
    EXPECT_EQ(same["n"], 0);
    EXPECT_FALSE(same.contains("sav"));

    // A device without an identifier presents a known identity and gets the old account back. Here
    // "sav" is sent, as novel:counter pairs: novel 3 at 4 and novel 7 at 2 give "3:4,7:2".
    json restored = s().callJson(
        wire::Endpoint::login,
        {{wire::key::uid, "-1"}, {"u_vk", "111"}, {"u_vk_t", "vk-good"}, {wire::key::gameCenter, "-1"}});
    EXPECT_GT(restored["n"], 0);
    EXPECT_EQ(restored["u_id"], uid);
    EXPECT_EQ(restored["sav"], "3:4,7:2");
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM accounts"), 1) << "a restore makes no new account";

    // A device that already has an account of its own presents an identity bound elsewhere. The
    // bound account wins, and the reply carries its identifier in place of the one sent.
    std::string other = s().newAccount();
    json switched = s().callJson(
        wire::Endpoint::login,
        {{wire::key::uid, other}, {"u_vk", "111"}, {"u_vk_t", "vk-good"}, {wire::key::gameCenter, "-1"}});
    EXPECT_GT(switched["n"], 0);
    EXPECT_EQ(switched["u_id"], uid);
}

TEST_P(EndpointTest, FacebookLogInOnAFreshDeviceMakesABoundAccount) {
    json fresh = s().callJson(
        wire::Endpoint::login,
        {{wire::key::uid, "-1"}, {"u_fb", "222"}, {"u_fb_t", "fb-good"}, {wire::key::gameCenter, "-1"}});
    // The account is new, so nothing was restored and "n" is 0, although the log-in came with an
    // identity. The "f" and "v" flags are separate, and only the network used is set.
    EXPECT_EQ(fresh["n"], 0);
    EXPECT_TRUE(fresh["f"]);
    EXPECT_FALSE(fresh["v"]);
}

// One log-in that must be refused. The body leaves out the account identifier, which exists only
// once the test has made an account, and the name becomes part of the test's name.
struct ForgedLogin {
    const char* name;
    json body;
};

// Does not derive from EndpointTest, because its parameter is a pair of backend and case. Each
// test builds its own harness, and the fixture's TearDown check does not run here.
class ForgedSocialLogin : public ::testing::TestWithParam<std::tuple<Backend, ForgedLogin>> {};

TEST_P(ForgedSocialLogin, IsRefusedAndBindsNothing) {
    EndpointHarness server(std::get<0>(GetParam()));
    std::string uid = server.newAccount();
    json body = std::get<1>(GetParam()).body;
    // Filled in on a copy, as the parameter is const and shared. With a valid account in the
    // request, the social token is the only reason left for the 403.
    body["u_id"] = uid;
    std::string before = server.snapshot();
    EXPECT_EQ(server.call(wire::Endpoint::login, body).status, 403);
    EXPECT_EQ(server.snapshot(), before);
}

// Covers a wrong, an absent and an empty token, then two mismatches: a good token sent with
// another user's number, and a token good for one network sent to the other.
const ForgedLogin forgedLogins[] = {
    {"WrongVkToken", {{"u_vk", "111"}, {"u_vk_t", "vk-forged"}, {wire::key::gameCenter, "-1"}}},
    {"MissingVkToken", {{"u_vk", "111"}, {wire::key::gameCenter, "-1"}}},
    {"EmptyVkToken", {{"u_vk", "111"}, {"u_vk_t", ""}, {wire::key::gameCenter, "-1"}}},
    {"TokenOfAnotherUser", {{"u_vk", "999"}, {"u_vk_t", "vk-good"}, {wire::key::gameCenter, "-1"}}},
    {"VkTokenForFacebook", {{"u_fb", "222"}, {"u_fb_t", "vk-good"}, {wire::key::gameCenter, "-1"}}},
};

// One row gives the state before a save, the save, and what must be left after it. A counter is
// one more than the number of finished episodes, so reaching counter N takes N - 2 spent keys, and
// counter 2 takes none.
struct EpisodeSaveCase {
    const char* name;
    int64_t storedCounter; // 0: the novel was never saved
    int64_t keysSpent;     // through spKey.php, after the stored save
    int64_t counter;       // sent
    int status;
    int64_t counterAfter; // 0: still no row
    // A further save then tells whether a key is still open.
    int64_t nextCounter;
    int nextStatus;
};

class EpisodeSave : public ::testing::TestWithParam<std::tuple<Backend, EpisodeSaveCase>> {};

// The counter rises only over the episodes the account opened: the first of a novel, and one
// more for each key spent; it never falls.
TEST_P(EpisodeSave, RisesOnlyOverOpenedEpisodes) {
    EndpointHarness server(std::get<0>(GetParam()));
    const EpisodeSaveCase& c = std::get<1>(GetParam());
    std::string uid = server.newAccount();
    auto save = [&](int64_t counter) {
        return server
            .call(wire::Endpoint::saveEpisode,
                  {{wire::key::uid, uid}, {"n", "3"}, {"ep", std::to_string(counter)}})
            .status;
    };
    if (c.storedCounter > 0) {
        // Opens just enough for the stored save to pass: a stored 5 needs 3 keys, a stored 2 needs
        // none. Keys beyond that would stay open and change the result of the save under test.
        server.openEpisodesWithKeys(uid, std::max<int64_t>(0, c.storedCounter - 2));
        ASSERT_EQ(save(c.storedCounter), 200);
    }
    // Spent only after the stored save, so these keys are still unused when the tested counter
    // arrives.
    server.openEpisodesWithKeys(uid, c.keysSpent);
    std::string before = server.snapshot();
    EXPECT_EQ(save(c.counter), c.status);
    if (c.status != 200) {
        EXPECT_EQ(server.snapshot(), before) << "a refused save changes nothing";
    }
    // COALESCE turns the NULL that MAX gives for an empty table into 0, which is how the table of
    // cases writes "no row".
    EXPECT_EQ(server.count("SELECT COALESCE(MAX(episode), 0) FROM episodes WHERE novel = 3"), c.counterAfter);
    // The stored counter alone cannot show whether a key was used up. In KeyLeftForLater, two keys
    // are open at counter 4; saving 5 uses one, and 6 passing here proves the other was kept.
    EXPECT_EQ(save(c.nextCounter), c.nextStatus);
    EXPECT_TRUE(server.ledgerMatchesBalances());
}

// A save is taken whole or refused whole. HugeCounter starts at 2 with three keys: 999'999'999 is
// refused without being cut down to 5, and a save of 5 then passes. A lower counter gets 200 but
// stores nothing, so LowerCounterKeepsProgress stays at 5.
const EpisodeSaveCase episodeSaveCases[] = {
    {"FirstEpisodeIsFree", 0, 0, 2, 200, 2, 3, 409},
    {"SecondEpisodeWithoutAKey", 0, 0, 3, 409, 0, 2, 200},
    {"SecondEpisodeWithAKey", 0, 1, 3, 200, 3, 4, 409},
    {"TwoEpisodesWithOneKey", 4, 1, 6, 409, 4, 5, 200},
    {"TwoEpisodesWithTwoKeys", 4, 2, 6, 200, 6, 7, 409},
    {"KeyLeftForLater", 4, 2, 5, 200, 5, 6, 200},
    {"LowerCounterKeepsProgress", 5, 0, 2, 200, 5, 6, 409},
    {"SameCounterAgain", 5, 0, 5, 200, 5, 6, 409},
    {"HugeCounter", 2, 3, 999'999'999, 409, 2, 5, 200},
};

TEST_P(EndpointTest, NovelCompletionIsKeptOnce) {
    std::string uid = s().newAccount();
    EXPECT_EQ(status(wire::Endpoint::endNovel, {{wire::key::uid, uid}, {"n", "3"}}), 200);
    // A repeat is answered with 200 like the first report, so a device may send it again; only the
    // row count shows that it added nothing.
    EXPECT_EQ(status(wire::Endpoint::endNovel, {{wire::key::uid, uid}, {"n", "3"}}), 200);
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM completions"), 1);
}

// The keys held and the time waited before a claim, then the keys held after it. The expected
// status is not listed, since it follows from whether the number of keys rose.
struct KeyTimerCase {
    int64_t keys;
    int64_t secondsSinceLastKey;
    int64_t keysAfter;
};

class KeyTimer : public ::testing::TestWithParam<std::tuple<Backend, KeyTimerCase>> {};

TEST_P(KeyTimer, GrantsOnlyByTheServerClock) {
    EndpointHarness server(std::get<0>(GetParam()));
    KeyTimerCase c = std::get<1>(GetParam());
    std::string uid = server.newAccount();
    // Sets keys and timer directly, with the matching ledger row for the check below. The
    // statements have no WHERE because this harness holds a single account.
    auto outcome = server.database->transact([&](SqlSession& sql) {
        int64_t current = sql.query("SELECT keys FROM accounts").at(0).integer(0);
        sql.execute("UPDATE accounts SET keys = ?, last_key_at = ?",
                    {c.keys, startTime - c.secondsSinceLastKey});
        sql.execute("INSERT INTO ledger (account_id, crystals, keys, reason, at) SELECT id, 0, ?, 'test', 0 "
                    "FROM accounts",
                    {c.keys - current});
        return Commit::Yes;
    });
    ASSERT_TRUE(outcome.ok());
    Reply reply = server.call(wire::Endpoint::freeKey, {{wire::key::uid, uid}});
    // A claim that adds nothing is a refusal with 409, not an empty success. That covers both a
    // timer that has not run out and an account that is already full.
    EXPECT_EQ(reply.status, c.keysAfter > c.keys ? 200 : 409);
    EXPECT_EQ(server.user(uid)["k"], c.keysAfter);
    EXPECT_TRUE(server.ledgerMatchesBalances());
    // A second claim at the same moment finds the timer restarted.
    EXPECT_EQ(server.call(wire::Endpoint::freeKey, {{wire::key::uid, uid}}).status, 409);
}

// A key comes every four hours up to two: 5 hours give one, 9 hours give two, and 30 hours add
// nothing to a full account. With one key held, 9 hours add only one. A claim 5 seconds early is
// accepted and one 11 seconds early is not.
const KeyTimerCase keyTimerCases[] = {
    {0, 3 * hour, 0},      {0, 5 * hour, 1},  {0, 9 * hour, 2}, {1, 4 * hour - 5, 2},
    {1, 4 * hour - 11, 1}, {2, 30 * hour, 2}, {1, 9 * hour, 2},
};

TEST_P(EndpointTest, SpendingAKeyNeedsOneAndRestartsTheTimer) {
    std::string uid = s().newAccount();
    // The timer is set 9 hours back, long enough for two keys. If spending left it alone, the old
    // waiting time would still count afterwards.
    setKeys(uid, 1, startTime - 9 * hour);
    s().clock.advance(10);
    EXPECT_EQ(status(wire::Endpoint::spendKey, {{wire::key::uid, uid}}), 200);
    json user = login(uid);
    EXPECT_EQ(user["k"], 0);
    // The 10 seconds set the moment of spending apart from startTime, so this value can only come
    // from the clock at the time of the spend.
    EXPECT_EQ(user["lkey"], startTime + 10);
    EXPECT_EQ(status(wire::Endpoint::spendKey, {{wire::key::uid, uid}}), 409);
    EXPECT_EQ(login(uid)["k"], 0);
}

// Each round claims, fails at once, fails again after 23 hours and then moves to exactly 24 hours
// after the claim, where the next round's claim must pass. The refusals in between must not push
// that moment back.
TEST_P(EndpointTest, DailyBonusOnceADayByTheTable) {
    std::string uid = s().newAccount();
    int64_t start = login(uid)["c"];
    std::vector<int64_t> granted;
    for (int day = 0; day < 8; ++day) {
        json answer = s().callJson(wire::Endpoint::daily, {{wire::key::uid, uid}});
        granted.push_back(answer["c"]);
        EXPECT_EQ(status(wire::Endpoint::daily, {{wire::key::uid, uid}}), 409) << "twice on day " << day;
        s().clock.advance(23 * hour);
        EXPECT_EQ(status(wire::Endpoint::daily, {{wire::key::uid, uid}}), 409)
            << "23 hours later on day " << day;
        s().clock.advance(hour);
    }
    // The seventh day pays 60 and the eighth pays 0, yet the eighth claim is still accepted and
    // counted. That is why the total is 6 * 5 + 60 = 90 while the day counter reads 8.
    EXPECT_EQ(granted, (std::vector<int64_t>{5, 5, 5, 5, 5, 5, 60, 0}));
    json user = login(uid);
    EXPECT_EQ(user["c"], start + 90);
    EXPECT_EQ(user["dyCnt"], 8);
}

TEST_P(EndpointTest, UnlockChargesTheCataloguePriceNotTheSentOne) {
    std::string uid = s().newAccount();
    // Leaves 110 crystals, enough to pay 50 twice. An unchanged balance after the second request
    // therefore shows that nothing was charged, not that the money had run out.
    giveCrystals(uid, 100);
    int64_t before = login(uid)["c"];
    EXPECT_EQ(
        status(wire::Endpoint::unlockContent,
               {{wire::key::uid, uid}, {wire::key::novelNumber, "3"}, {"m", "2"}, {"p", "0"}, {"v", "15"}}),
        200);
    EXPECT_EQ(login(uid)["c"], before - 50);
    // The same item again costs nothing, whatever price is sent.
    EXPECT_EQ(
        status(wire::Endpoint::unlockContent,
               {{wire::key::uid, uid}, {wire::key::novelNumber, "3"}, {"m", "2"}, {"p", "50"}, {"v", "15"}}),
        200);
    EXPECT_EQ(login(uid)["c"], before - 50);
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM unlocks"), 1);
}

TEST_P(EndpointTest, UnlockBeyondTheBalanceIsRefusedAndUnlocksNothing) {
    std::string uid = s().newAccount(); // 10 crystals to start
    std::string before = s().snapshot();
    EXPECT_EQ(
        status(
            wire::Endpoint::unlockContent,
            {{wire::key::uid, uid}, {wire::key::novelNumber, "3"}, {"m", "1"}, {"p", "1"}, {"v", "paidKey"}}),
        409);
    // An order is all or nothing. The first item is free and could be granted by itself, but the
    // second costs more than the 10 crystals held, so the first must be rolled back or never
    // written.
    EXPECT_EQ(status(wire::Endpoint::unlockMultiContent,
                     {{wire::key::uid, uid},
                      {wire::key::novelNumber, "3"},
                      {"j", json::array({{{"v", "7"}, {"p", "0"}, {"m", "3"}},
                                         {{"v", "3"}, {"p", "0"}, {"m", "4"}}})}}),
              409);
    EXPECT_EQ(s().snapshot(), before) << "the free accessory of a refused order stays locked too";
}

TEST_P(EndpointTest, MultipleUnlockChargesTheTotalOfNewItemsOnce) {
    std::string uid = s().newAccount();
    giveCrystals(uid, 90);
    s().callJson(wire::Endpoint::unlockContent,
                 {{wire::key::uid, uid}, {wire::key::novelNumber, "3"}, {"m", "4"}, {"p", "20"}, {"v", "3"}});
    // Read after the single purchase, so that the item bought there does not enter the sum below.
    int64_t before = login(uid)["c"];
    // Item 7 is free, item 15 costs 50 and is listed twice, and item 3 is already owned. The total
    // is 0 + 50 + 0 + 0 = 50, whatever the "p" fields say.
    json order = json::array({{{"v", "7"}, {"p", "0"}, {"m", "3"}},
                              {{"v", "15"}, {"p", "1"}, {"m", "2"}},
                              {{"v", "15"}, {"p", "1"}, {"m", "2"}},
                              {{"v", "3"}, {"p", "20"}, {"m", "4"}}});
    EXPECT_EQ(status(wire::Endpoint::unlockMultiContent,
                     {{wire::key::uid, uid}, {wire::key::novelNumber, "3"}, {"j", order}}),
              200);
    EXPECT_EQ(login(uid)["c"], before - 50);
    json content =
        s().callJson(wire::Endpoint::unlockedContent, {{wire::key::uid, uid}, {wire::key::novelNumber, "3"}});
    // The reply sorts items by kind: those ordered with "m" 2 come back under "c", 3 under "a" and
    // 4 under "h". A kind with nothing unlocked is an empty string, and unlocks in novel 3 do not
    // show in novel 4.
    EXPECT_EQ(content["c"], "15");
    EXPECT_EQ(content["a"], "7");
    EXPECT_EQ(content["h"], "3");
    EXPECT_EQ(content["d"], "");
    EXPECT_EQ(s().callJson(wire::Endpoint::unlockedContent,
                           {{wire::key::uid, uid}, {wire::key::novelNumber, "4"}})["c"],
              "");
}

TEST_P(EndpointTest, UnknownItemsAndMissingContentAreRefused) {
    std::string uid = s().newAccount();
    // An item number missing from a known novel and a novel missing from the catalogue both give
    // 404. The account holds only 10 crystals, so the item is looked up before the balance
    // matters.
    EXPECT_EQ(
        status(wire::Endpoint::unlockContent,
               {{wire::key::uid, uid}, {wire::key::novelNumber, "3"}, {"m", "2"}, {"p", "0"}, {"v", "99"}}),
        404);
    EXPECT_EQ(
        status(wire::Endpoint::unlockContent,
               {{wire::key::uid, uid}, {wire::key::novelNumber, "5"}, {"m", "2"}, {"p", "0"}, {"v", "15"}}),
        404);

    // The second harness is built without the catalogue. The request names an item that exists in
    // the default one, so 503 tells a server that has no content apart from an item that does not
    // exist.
    EndpointHarness bare(GetParam(), false);
    std::string other = bare.newAccount();
    EXPECT_EQ(
        bare.call(
                wire::Endpoint::unlockContent,
                {{wire::key::uid, other}, {wire::key::novelNumber, "3"}, {"m", "2"}, {"p", "0"}, {"v", "15"}})
            .status,
        503);
}

TEST_P(EndpointTest, RedemptionCodeStatuses) {
    auto outcome = s().database->transact([&](SqlSession& sql) {
        // Zero in expires_at or max_uses means no limit. old_gift expires exactly at startTime,
        // which the clock still shows, so a code is already dead in the second it expires.
        sql.execute(
            "INSERT INTO codes (code, crystals, keys, expires_at, max_uses, created_at) VALUES "
            "('spring_gift', 15, 2, 0, 0, 0), ('old_gift', 5, 0, ?, 0, 0), ('one_gift', 3, 0, 0, 1, 0), "
            "('весна_2027', 4, 0, 0, 0, 0)",
            {startTime});
        return Commit::Yes;
    });
    ASSERT_TRUE(outcome.ok());
    std::string uid = s().newAccount();
    std::string other = s().newAccount();
    auto redeem = [&](const std::string& who, const std::string& code) {
        return s().callJson(wire::Endpoint::referral, {{wire::key::uid, who}, {"m", code}});
    };
    int64_t crystals = login(uid)["c"], keys = login(uid)["k"];

    // Sent in mixed case and found, because the code is lower-cased before the lookup. Amounts and
    // refusals share the "c" field as text: "-1" already redeemed, "0" expired, "-2" used up and
    // "-3" unknown.
    json granted = redeem(uid, "Spring_Gift");
    EXPECT_EQ(granted["c"], "15");
    EXPECT_EQ(granted["k"], "2");
    EXPECT_EQ(login(uid)["c"], crystals + 15);
    EXPECT_EQ(login(uid)["k"], keys + 2);

    json again = redeem(uid, "spring_gift");
    EXPECT_EQ(again["c"], "-1");
    EXPECT_EQ(again["red"], "spring_gift");
    EXPECT_EQ(redeem(uid, "old_gift")["c"], "0");
    EXPECT_EQ(redeem(other, "one_gift")["c"], "3");
    EXPECT_EQ(redeem(uid, "one_gift")["c"], "-2") << "the use limit is reached";
    EXPECT_EQ(redeem(uid, "no_such_code")["c"], "-3");
    EXPECT_EQ(login(uid)["c"], crystals + 15);
    EXPECT_EQ(redeem(other, "ВЕСНА_2027")["c"], "4") << "lower-cased in any script";
    // 64 letters and an underscore make 65 characters, one over the limit, so the request is
    // malformed with 400. The 64-character code after it is well formed and merely unknown.
    EXPECT_EQ(
        s().call(wire::Endpoint::referral, {{wire::key::uid, uid}, {"m", std::string(64, 'x') + "_"}}).status,
        400);
    EXPECT_EQ(redeem(uid, std::string("_").append(63, 'x'))["c"], "-3");
    // Each of these letters takes two bytes in UTF-8, so 63 of them and an underscore are 64
    // characters. One letter more makes 65 and is refused, which pins the limit to characters and
    // not to bytes.
    std::string cyrillic;
    for (int i = 0; i < 63; ++i) cyrillic += "ж";
    EXPECT_EQ(redeem(uid, cyrillic + "_")["c"], "-3") << "64 characters in 127 bytes is a code";
    EXPECT_EQ(s().call(wire::Endpoint::referral, {{wire::key::uid, uid}, {"m", cyrillic + "ж_"}}).status,
              400);
}

TEST_P(EndpointTest, ReferralCodeCreditsBothOnceAndNeverOneself) {
    std::string friendUid = s().newAccount();
    std::string uid = s().newPlayer();
    std::string third = s().newAccount();
    std::string friendCode = login(friendUid)["m"];
    std::string ownCode = login(uid)["m"];
    int64_t mine = login(uid)["c"], theirs = login(friendUid)["c"];

    // Comes before the friend's code on purpose: trying one's own code is refused but must not use
    // up the single referral, so the next call still pays.
    EXPECT_EQ(s().callJson(wire::Endpoint::referral, {{wire::key::uid, uid}, {"m", ownCode}})["c"], "-5");
    json granted = s().callJson(wire::Endpoint::referral, {{wire::key::uid, uid}, {"m", friendCode}});
    EXPECT_EQ(granted["c"], "40");
    EXPECT_EQ(login(uid)["c"], mine + 40);
    EXPECT_EQ(login(friendUid)["c"], theirs + 40);
    EXPECT_TRUE(login(uid)["s"]);

    // The third account's code was never used by this player, so -4 shows that the limit is one
    // referral per player, not one per pair of players.
    EXPECT_EQ(s().callJson(wire::Endpoint::referral, {{wire::key::uid, uid}, {"m", login(third)["m"]}})["c"],
              "-4");
    EXPECT_EQ(s().callJson(wire::Endpoint::referral, {{wire::key::uid, uid}, {"m", friendCode}})["c"], "-4");
    EXPECT_EQ(login(uid)["c"], mine + 40);
}

TEST_P(EndpointTest, ReportsAreStoredWithinTheSizeLimit) {
    std::string uid = s().newAccount();
    // Quotes, a line break and Cyrillic letters are characters that careless quoting in JSON or
    // SQL would break.
    std::string text = "Она сказала \"нет\"\nи ушла";
    EXPECT_EQ(status(wire::Endpoint::report, {{wire::key::uid, uid},
                                              {wire::key::bugText, text},
                                              {wire::key::novelNumber, "3"},
                                              {"e", "2"},
                                              {"d", "14"},
                                              {"r", "0"}}),
              200);
    // Reports are also taken from a device that has no account: "-100" matches none, and it gets
    // 200 rather than the 404 that an unknown identifier gets elsewhere.
    EXPECT_EQ(status(wire::Endpoint::report, {{wire::key::uid, "-100"},
                                              {wire::key::bugText, "login trace"},
                                              {wire::key::novelNumber, "-1"},
                                              {"e", "-1"},
                                              {"d", "-1"},
                                              {"r", "-1"}}),
              200);
    EXPECT_EQ(status(wire::Endpoint::report, {{wire::key::uid, uid},
                                              {wire::key::bugText, std::string(5000, 'x')},
                                              {wire::key::novelNumber, "3"},
                                              {"e", "2"},
                                              {"d", "14"},
                                              {"r", "0"}}),
              413);
    // The two accepted reports only; the 5000-character one is refused with 413 and leaves no row.
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM reports"), 2);
}

// Settings are stored as text, but the reply gives them types: "1" becomes true for "ka" and a
// number for "adc". "adk" is not set here and so shows its default of 3.
TEST_P(EndpointTest, ConfigurationComesFromTheSettings) {
    s().setSetting("config.v", "1.4.2");
    s().setSetting("config.ka", "1");
    s().setSetting("config.k", "1900000000");
    s().setSetting("config.adc", "7");
    json config = s().callJson(wire::Endpoint::config, json::object());
    EXPECT_EQ(config["v"], "1.4.2");
    EXPECT_EQ(config["ka"], true);
    EXPECT_EQ(config["k"], 1900000000);
    EXPECT_EQ(config["adc"], 7);
    EXPECT_EQ(config["adk"], 3);
}

TEST_P(EndpointTest, HouseAdCreditsOnceAfterItsDuration) {
    std::string uid = s().newAccount();
    int64_t crystals = login(uid)["c"];
    json started = s().callJson(wire::Endpoint::houseAdStart, {{wire::key::uid, uid}, {"t", "0"}});
    std::string id = started["id"];
    EXPECT_EQ(started["d"], 15);
    // Ten seconds and then five more reach the duration of 15 exactly, which is already enough.
    // The early attempt is refused without ending the advertisement, so the same id can still be
    // paid.
    s().clock.advance(10);
    EXPECT_EQ(status(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", id}}), 409)
        << "before the advertisement has run";
    s().clock.advance(5);
    EXPECT_EQ(s().callJson(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", id}})["c"], 2);
    EXPECT_EQ(status(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", id}}), 409)
        << "an advertisement pays once";
    EXPECT_EQ(login(uid)["c"], crystals + 2);
    EXPECT_EQ(login(uid)["ac"], 1);

    std::string other = s().newAccount();
    EXPECT_EQ(status(wire::Endpoint::houseAdEnd, {{wire::key::uid, other}, {"id", id}}), 404)
        << "an advertisement pays its own player";
    // The "t" sent at the start decides the reward: "0" paid crystals above, "3" pays a key. The
    // reply gives the amount paid, not the new balance.
    json keyAd = s().callJson(wire::Endpoint::houseAdStart, {{wire::key::uid, uid}, {"t", "3"}});
    s().clock.advance(15);
    EXPECT_EQ(s().callJson(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", keyAd["id"]}})["k"], 1);
}

// The episode-end panel's advertisement pays once per finished episode, house or network, and does
// not use up the day's crystal advertisements.
TEST_P(EndpointTest, EpisodeEndAdPaysOncePerFinishedEpisode) {
    // With one crystal advertisement allowed a day, the two payments below could not both pass if
    // they counted against that limit.
    s().setSetting("config.adc", "1");
    std::string uid = s().newAccount();
    int64_t crystals = login(uid)["c"];
    auto watch = [&] {
        std::string id =
            s().callJson(wire::Endpoint::houseAdStart, {{wire::key::uid, uid}, {"t", "2"}})["id"];
        s().clock.advance(15);
        return s().call(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", id}});
    };
    EXPECT_EQ(watch().status, 409) << "no episode finished yet";
    ASSERT_EQ(status(wire::Endpoint::saveEpisode, {{wire::key::uid, uid}, {"n", "3"}, {"ep", "2"}}), 200);
    const auto paid = watch();
    ASSERT_EQ(paid.status, 200);
    EXPECT_EQ(json::parse(paid.body)["c"], 2);
    EXPECT_EQ(watch().status, 409) << "the panel opened again for the same episode";
    // Signs each transaction properly, so a 409 can only come from the episode rule. Refused
    // transaction ids stay spent, hence "e2" for the second attempt.
    auto callback = [&](const std::string& transaction) {
        return s()
            .endpoints
            ->adCallback({{"user_id", uid},
                          {"ad_unit", "episode"},
                          {"reward_amount", "3"},
                          {"transaction_id", transaction},
                          {"signature", adCallbackSignature(adSecret, "episode", "3", transaction, uid)}})
            .status;
    };
    EXPECT_EQ(callback("e1"), 409) << "the network's callback counts against the same episodes";
    // The second episode needs a spent key before its save is accepted. That save brings the
    // finished episodes to two against one payment, which leaves room for exactly one more.
    s().openEpisodesWithKeys(uid, 1);
    ASSERT_EQ(status(wire::Endpoint::saveEpisode, {{wire::key::uid, uid}, {"n", "3"}, {"ep", "3"}}), 200);
    EXPECT_EQ(callback("e2"), 200);
    EXPECT_EQ(login(uid)["c"], crystals + 2 + 3);
    EXPECT_EQ(login(uid)["ac"], 0) << "the crystal advertisements of the day are untouched";
    EXPECT_TRUE(s().ledgerMatchesBalances());
}

TEST_P(EndpointTest, AHouseAdRefusedByTheDayLimitStaysEnded) {
    s().setSetting("config.adc", "1");
    std::string uid = s().newAccount();
    int64_t crystals = login(uid)["c"];
    auto watch = [&] {
        std::string id =
            s().callJson(wire::Endpoint::houseAdStart, {{wire::key::uid, uid}, {"t", "0"}})["id"];
        s().clock.advance(15);
        return id;
    };
    // Both advertisements have run their 15 seconds before either is claimed, so the second can be
    // refused only because of the limit.
    std::string first = watch();
    std::string second = watch();
    EXPECT_EQ(status(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", first}}), 200);
    EXPECT_EQ(status(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", second}}), 409)
        << "the day's limit of 1";
    s().clock.advance(rules::dayWindowSeconds);
    EXPECT_EQ(status(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", second}}), 409)
        << "refused once, refused for good";
    // Counted before the third advertisement starts. Both rows carry an end time although only the
    // first one paid, which is what keeps the second refused in the new day.
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM house_ads WHERE ended_at <> 0"), 2);
    EXPECT_EQ(status(wire::Endpoint::houseAdEnd, {{wire::key::uid, uid}, {"id", watch()}}), 200)
        << "a new advertisement in the new day";
    EXPECT_EQ(login(uid)["c"], crystals + 4);
}

TEST_P(EndpointTest, AdCallbackIsVerifiedAppliedOnceAndCountedInTheDayWindow) {
    s().setSetting("config.adc", "2");
    std::string uid = s().newAccount();
    int64_t crystals = login(uid)["c"];
    auto callback = [&](const std::string& transaction, const std::string& amount,
                        std::string signature = "") {
        // An empty signature asks for the correct one. The parameter is taken by value so that it
        // can be replaced here, and the refused cases pass their own.
        if (signature.empty())
            signature = adCallbackSignature(adSecret, "crystals", amount, transaction, uid);
        return s().endpoints->adCallback({{"user_id", uid},
                                          {"ad_unit", "crystals"},
                                          {"reward_amount", amount},
                                          {"transaction_id", transaction},
                                          {"signature", signature}});
    };
    EXPECT_EQ(callback("t1", "2").status, 200);
    std::string afterFirst = s().snapshot();
    EXPECT_EQ(callback("t1", "2").status, 409) << "a replay";
    EXPECT_EQ(callback("t2", "2", std::string(64, '0')).status, 403) << "a bad signature";
    EXPECT_EQ(callback("t2", "5", adCallbackSignature(adSecret, "crystals", "2", "t2", uid)).status, 403)
        << "an amount changed after signing";
    // A request with a bad signature must not record its transaction id. Otherwise the properly
    // signed t2 below would be refused as a replay and not for coming too soon.
    EXPECT_EQ(s().snapshot(), afterFirst);

    // Refused ids stay spent: the same signed address sent again once the rules would allow it
    // is a replay.
    EXPECT_EQ(callback("t2", "2").status, 409) << "less than 5 s after the last one";
    s().clock.advance(10);
    EXPECT_EQ(callback("t2", "2").status, 409) << "t2 was refused and stays spent";
    EXPECT_EQ(callback("t3", "2").status, 200);
    s().clock.advance(10);
    EXPECT_EQ(callback("t4", "2").status, 409) << "the day's limit of 2";
    s().clock.advance(rules::dayWindowSeconds);
    EXPECT_EQ(callback("t4", "2").status, 409) << "t4 was refused and stays spent";
    EXPECT_EQ(callback("t5", "2").status, 200) << "a new day window";
    // t1, t3 and t5 paid 2 each. "ac" is 1 because only t5 falls in the current day window.
    EXPECT_EQ(login(uid)["c"], crystals + 6);
    EXPECT_EQ(login(uid)["ac"], 1);
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM ad_rewards WHERE crystals = 0 AND keys = 0"), 2)
        << "t2 and t4 kept, with nothing credited";
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM ad_rewards"), 5);
}

TEST_P(EndpointTest, ConcurrentClaimsOnOneAccountAreGrantedOnlyAsTheRulesAllow) {
    std::string uid = s().newAccount(); // two keys to start
    // Atomic because sixteen threads raise them at the same time. They are read only after the
    // joins, when the numbers are final.
    std::atomic<int> dailies{0}, spent{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            if (s().call(wire::Endpoint::daily, {{wire::key::uid, uid}}).status == 200) ++dailies;
            if (s().call(wire::Endpoint::spendKey, {{wire::key::uid, uid}}).status == 200) ++spent;
        });
    }
    for (auto& thread : threads) thread.join();
    // A check and a write that are not one step would let two threads see the same unclaimed day
    // or the same last key. Sixteen attempts at each must end in one bonus and two spent keys.
    EXPECT_EQ(dailies.load(), 1);
    EXPECT_EQ(spent.load(), 2);
    EXPECT_EQ(login(uid)["k"], 0);
}

TEST_P(EndpointTest, ConcurrentSavesCountOneKeyOnce) {
    std::string uid = s().newAccount();
    s().openEpisodesWithKeys(uid, 1);
    std::atomic<int> saved{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] {
            // The second episode of eight novels at once; the one key opens one of them.
            json body = {{wire::key::uid, uid}, {"n", std::to_string(10 + i % 8)}, {"ep", "3"}};
            if (s().call(wire::Endpoint::saveEpisode, body).status == 200) ++saved;
        });
    for (auto& thread : threads) thread.join();
    // Counts novels that reached the second episode. More than one row would mean that two saves
    // had each counted the same key as their own.
    EXPECT_EQ(s().count("SELECT COUNT(*) FROM episodes WHERE episode = 3"), 1);
    EXPECT_GE(saved.load(), 1);
    EXPECT_LE(saved.load(), 2) << "only the same novel's save may succeed twice";
}

INSTANTIATE_TEST_SUITE_P(Sqlite, EndpointTest, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, EndpointTest, ::testing::Values(Backend::Postgres));
// Combine pairs the backend with each row of the table. No naming function is given, so the cases
// are numbered by position, and a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Sqlite, KeyTimer,
                         ::testing::Combine(::testing::Values(Backend::Sqlite),
                                            ::testing::ValuesIn(keyTimerCases)));
INSTANTIATE_TEST_SUITE_P(Postgres, KeyTimer,
                         ::testing::Combine(::testing::Values(Backend::Postgres),
                                            ::testing::ValuesIn(keyTimerCases)));
// Names each test after its row; element 0 of the tuple is the backend and element 1 the case.
// GoogleTest needs the names to be unique within a suite and made of letters, digits and
// underscores, so new rows must keep to that.
auto episodeSaveName = [](const auto& info) { return std::string(std::get<1>(info.param).name); };
INSTANTIATE_TEST_SUITE_P(Sqlite, EpisodeSave,
                         ::testing::Combine(::testing::Values(Backend::Sqlite),
                                            ::testing::ValuesIn(episodeSaveCases)),
                         episodeSaveName);
INSTANTIATE_TEST_SUITE_P(Postgres, EpisodeSave,
                         ::testing::Combine(::testing::Values(Backend::Postgres),
                                            ::testing::ValuesIn(episodeSaveCases)),
                         episodeSaveName);
auto forgedName = [](const auto& info) { return std::string(std::get<1>(info.param).name); };
INSTANTIATE_TEST_SUITE_P(Sqlite, ForgedSocialLogin,
                         ::testing::Combine(::testing::Values(Backend::Sqlite),
                                            ::testing::ValuesIn(forgedLogins)),
                         forgedName);
INSTANTIATE_TEST_SUITE_P(Postgres, ForgedSocialLogin,
                         ::testing::Combine(::testing::Values(Backend::Postgres),
                                            ::testing::ValuesIn(forgedLogins)),
                         forgedName);

} // namespace
} // namespace amorelle::gameserver::testing
