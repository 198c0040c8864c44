/*
 * Checks the requests the game sends and how it treats the answers. One group runs against a real
 * server process and reads its database to see what arrived. The other uses a scripted client,
 * which records each request, to compare addresses and bodies exactly and to feed chosen Date
 * headers into the clock estimate. In both, a run must be started first, since that sets up the
 * request manager, and a request goes out when its routine is started.
 */
#include "server/RequestManager.h"

#include "platform/WallClock.h"
#include "support/ClientSide.h"
#include "support/GameServerProcess.h"
#include "support/LogCapture.h"
#include "support/ScriptedHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace amorelle {
namespace {

using testing::ClientSide;
using testing::GameServerProcess;
using testing::ScriptedHttpClient;
using wire::Endpoint;

// Reads the machine's clock directly, because a test may have replaced the engine's clock with one
// set by hand.
int64_t realUnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Against the real game server over HTTPS with its pinned key. One server serves the whole suite;
// every test makes its own accounts.
class RequestManagerServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<GameServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    // A fatal failure here keeps the test body from running and using a null server.
    void SetUp() override { ASSERT_TRUE(server) << "the game server did not start"; }

    // Must come before call(), which uses the manager this run creates. The pin is a parameter so
    // that a test can present a wrong one.
    RequestManager& connect(std::string pinnedKey) {
        client.startRun(http, ServerSettings{server->baseAddress(), std::move(pinnedKey)});
        return *client.requests;
    }
    RequestManager& connect() { return connect(server->pinnedKey()); }

    // The result has two levels. An empty outer optional means the callback never came; an empty
    // inner answer means it came but the request failed. Tests of failures therefore check both.
    std::optional<ServerAnswer> call(std::function<Routine(ServerResponse)> make) {
        return client.await(
            [&](ServerResponse done) { client.requests->startRoutine(make(std::move(done))); });
    }

    // Asks the database itself, so the figure doesn't depend on what the client believes. COUNT
    // gives one row, hence at(0).
    int64_t accountCount() const { return std::stoll(server->column("SELECT COUNT(*) FROM accounts").at(0)); }

    static inline std::unique_ptr<GameServerProcess> server;
    testing::LogCapture log;
    ClientSide client;
    // Declared after the client because it is built with that client's main thread.
    CurlHttpClient http{client.engine.mainThread()};
};

TEST_F(RequestManagerServerTest, AnEmptyIdentifierLogsInAsANewPlayer) {
    RequestManager& requests = connect();
    auto answer = call([&](ServerResponse done) { return requests.loginWithID("", std::move(done)); });
    ASSERT_TRUE(answer && *answer);
    const auto record = nlohmann::json::parse(**answer);
    const std::string uid = record.value("u_id", "");
    EXPECT_FALSE(uid.empty());
    // The client sends "-1" in place of an empty identifier, so getting it back would mean that no
    // account was made.
    EXPECT_NE(uid, "-1");
}

TEST_F(RequestManagerServerTest, TheConfigurationIsFetchedWithAnEmptyObject) {
    RequestManager& requests = connect();
    auto answer = call([&](ServerResponse done) { return requests.getConf(std::move(done)); });
    ASSERT_TRUE(answer && *answer);
    EXPECT_TRUE(nlohmann::json::parse(**answer).contains("v"));
}

TEST_F(RequestManagerServerTest, ACertificateWithAnotherKeyFailsLikeANetworkError) {
    // Changes only the last character, so the pin keeps its length but names another key: a final
    // '0' becomes '1', and anything else becomes '0'.
    std::string otherKey = server->pinnedKey();
    otherKey.back() = otherKey.back() == '0' ? '1' : '0';
    RequestManager& requests = connect(otherKey);
    // Other tests add accounts to the same server, so the count is compared with this one and not
    // with a fixed number.
    const int64_t accountsBefore = accountCount();

    // Logging in as "-1" would create an account if the request got through, which makes the
    // unchanged count below a proof that it did not.
    auto answer = call([&](ServerResponse done) { return requests.loginWithID("-1", std::move(done)); });
    ASSERT_TRUE(answer.has_value()) << "the callback is called";
    EXPECT_FALSE(answer->has_value());
    EXPECT_EQ(accountCount(), accountsBefore) << "nothing reached the server before the check";
    EXPECT_TRUE(log.contains("server request " + server->baseAddress() +
                             "login9.php failed: the server's certificate was refused"));
}

TEST_F(RequestManagerServerTest, AnHttpErrorWithABodyCallsBackWithNothing) {
    // Without content the server cannot price an unlock and answers 503 with a text.
    RequestManager& requests = connect();
    // Logs in first so that the unlock names an existing account and its failure does not come
    // from an unknown one.
    auto login = call([&](ServerResponse done) { return requests.loginWithID("-1", std::move(done)); });
    ASSERT_TRUE(login && *login);
    const std::string uid = nlohmann::json::parse(**login).value("u_id", "");

    auto answer = call([&](ServerResponse done) {
        return requests.unlockContent("3", uid, "2", "15", "5", std::move(done));
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

TEST_F(RequestManagerServerTest, AReportTextArrivesIntact) {
    RequestManager& requests = connect();
    auto login = call([&](ServerResponse done) { return requests.loginWithID("-1", std::move(done)); });
    ASSERT_TRUE(login && *login);
    const std::string uid = nlohmann::json::parse(**login).value("u_id", "");
    // Holds Cyrillic letters, quotes, a backslash and a line break. Its tail would, if put into
    // the body unescaped, close the string and add a second u_id of "1".
    const std::string text = "она сказала \"нет\", \\ then\n\",\"u_id\":\"1";

    auto answer = call([&](ServerResponse done) {
        return requests.postBugReport(uid, "3", "2", "17", "1", text, std::move(done));
    });
    ASSERT_TRUE(answer && *answer);
    // Looks the report up through the account's own uid, so it is found only if it was stored for
    // the right player. The text is read from the table, after the whole way through client and
    // server.
    const auto stored = server->column("SELECT r.text FROM reports r JOIN accounts a ON a.id = r.account_id "
                                       "WHERE a.uid = '" +
                                       uid + "'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], text);
}

TEST_F(RequestManagerServerTest, ServerTimeFollowsTheDateHeaderOnlyAfterTheCallback) {
    // The device clock runs 100 s ahead of the server's.
    const int64_t deviceAhead = realUnixNow() + 100;
    // This clock stands still unless moved, so the device's time remains exactly deviceAhead for
    // the whole test.
    client.engine.setWallClock(std::make_unique<ManualWallClock>(deviceAhead));
    RequestManager& requests = connect();
    EXPECT_EQ(requests.ServerTimeStamp(), deviceAhead) << "before any answer, the device clock";

    std::optional<int64_t> seenInCallback;
    auto answer = call([&](ServerResponse done) {
        // Wraps the callback to read the time while the answer is being delivered, then passes the
        // answer on; without that call the wait would get no answer.
        return requests.getConf([&, done = std::move(done)](ServerAnswer text) {
            seenInCallback = requests.ServerTimeStamp();
            done(std::move(text));
        });
    });
    ASSERT_TRUE(answer && *answer);
    // Inside the callback the estimate is still the device's clock: this answer's date is applied
    // only afterwards.
    EXPECT_EQ(seenInCallback, deviceAhead);
    // The delta is device time minus server time, here about 100, and the server's time is the
    // device's less that delta. The 3 s allow for whole-second rounding and the time the request
    // takes.
    EXPECT_NEAR(static_cast<double>(requests.dateTimeDelta), 100.0, 3.0);
    EXPECT_NEAR(static_cast<double>(requests.ServerTimeStamp()), static_cast<double>(realUnixNow()), 3.0);
}

// The exact bytes of every body, against a scripted client that records them.
struct BodyCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Builds the routine without starting it; the test does that.
    std::function<Routine(RequestManager&, ServerResponse)> make;
    // Selects both the file name expected at the end of the address and the contract the fields
    // are checked against.
    Endpoint endpoint;
    // The bytes as the server expects them, spelt out here so that a changed key shows.
    const char* body;
};

class RequestBodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(RequestBodies, AreWrittenInKeyOrderWithoutSpacing) {
    ClientSide client;
    ScriptedHttpClient http(client.engine.mainThread());
    client.startRun(http, ServerSettings{"https://game.test/Vesperine/", "AB"});
    // The callback is null because only the outgoing request matters. It is already recorded when
    // startRoutine returns, with no frame run in between.
    client.requests->startRoutine(GetParam().make(*client.requests, nullptr));
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].url,
              "https://game.test/Vesperine/" + std::string(wire::fileOf(GetParam().endpoint)));
    // Compared as text and not as parsed JSON, since parsing would hide a change of key order or
    // spacing.
    EXPECT_EQ(http.sent[0].data, std::optional<std::string>(GetParam().body));
    EXPECT_TRUE(http.sent[0].pinned);
    // Every field the contract names, and besides them only a log-in's social identity.
    const auto sent = nlohmann::json::parse(GetParam().body);
    for (const char* field : wire::contractOf(GetParam().endpoint).fields)
        EXPECT_TRUE(sent.contains(field)) << field;
    // A plain log-in has two fields, u_id and u_gc, and adds nothing. One through a social network
    // has four, such as u_vk and u_vk_t besides those two, so 2 is added to the contract's count.
    const size_t social = GetParam().endpoint == Endpoint::login && sent.size() > 2 ? 2 : 0;
    EXPECT_EQ(sent.size(), wire::contractOf(GetParam().endpoint).fields.size() + social);
}

// The expected bodies are raw strings, so a \" or \n in them is the escape sequence itself as
// sent. Numbers travel as strings too: the advertisement type 3 is written "3".
const std::vector<BodyCase> bodyCases = {
    BodyCase{"conf", [](RequestManager& r, ServerResponse d) { return r.getConf(std::move(d)); },
             Endpoint::config, "{}"},
    BodyCase{"loginEmpty",
             [](RequestManager& r, ServerResponse d) { return r.loginWithID("", std::move(d)); },
             Endpoint::login, R"({"u_id":"-1","u_gc":"-1"})"},
    BodyCase{"loginStored",
             [](RequestManager& r, ServerResponse d) { return r.loginWithID("57", std::move(d)); },
             Endpoint::login, R"({"u_id":"57","u_gc":"-1"})"},
    BodyCase{
        "loginVk",
        [](RequestManager& r, ServerResponse d) { return r.loginWith_VK("57", "111", "t1", std::move(d)); },
        Endpoint::login, R"({"u_id":"57","u_vk":"111","u_vk_t":"t1","u_gc":"-1"})"},
    BodyCase{"loginFb",
             [](RequestManager& r, ServerResponse d) { return r.loginFB("", "222", "t2", std::move(d)); },
             Endpoint::login, R"({"u_id":"-1","u_fb":"222","u_fb_t":"t2","u_gc":"-1"})"},
    BodyCase{"saveEpisode",
             [](RequestManager& r, ServerResponse d) { return r.saveEpisode("57", "3", "4", std::move(d)); },
             Endpoint::saveEpisode, R"({"u_id":"57","n":"3","ep":"4"})"},
    BodyCase{"completeNovel",
             [](RequestManager& r, ServerResponse d) { return r.completeNovel("57", "3", std::move(d)); },
             Endpoint::endNovel, R"({"u_id":"57","n":"3"})"},
    BodyCase{"freeKey", [](RequestManager& r, ServerResponse d) { return r.getFreeKey("57", std::move(d)); },
             Endpoint::freeKey, R"({"u_id":"57"})"},
    BodyCase{"spendKey", [](RequestManager& r, ServerResponse d) { return r.spendKey("57", std::move(d)); },
             Endpoint::spendKey, R"({"u_id":"57"})"},
    BodyCase{"daily", [](RequestManager& r, ServerResponse d) { return r.dialy("57", std::move(d)); },
             Endpoint::daily, R"({"u_id":"57"})"},
    BodyCase{"content",
             [](RequestManager& r, ServerResponse d) { return r.getContent("3", "57", std::move(d)); },
             Endpoint::unlockedContent, R"({"u_id":"57","n_n":"3"})"},
    BodyCase{"unlock",
             [](RequestManager& r, ServerResponse d) {
                 // The last two values are written in the opposite order to the arguments: "15"
                 // goes out as v and "50" as p, with p first.
                 return r.unlockContent("3", "57", "2", "15", "50", std::move(d));
             },
             Endpoint::unlockContent, R"({"u_id":"57","n_n":"3","m":"2","p":"50","v":"15"})"},
    BodyCase{"unlockNone",
             [](RequestManager& r, ServerResponse d) {
                 // An empty list is still sent, as [], and the field is not dropped.
                 return r.unlockContent("3", "57", nlohmann::ordered_json::array(), std::move(d));
             },
             Endpoint::unlockMultiContent, R"({"u_id":"57","n_n":"3","j":[]})"},
    BodyCase{"report",
             [](RequestManager& r, ServerResponse d) {
                 // The text is the sixth argument but the second field, b_t, of the body.
                 return r.postBugReport("57", "3", "2", "17", "1", "a \"b\"\n", std::move(d));
             },
             Endpoint::report, R"({"u_id":"57","b_t":"a \"b\"\n","n_n":"3","e":"2","d":"17","r":"1"})"},
    BodyCase{"refer",
             [](RequestManager& r, ServerResponse d) { return r.refer("57", "abc\"}", std::move(d)); },
             Endpoint::referral, R"({"u_id":"57","m":"abc\"}"})"},
    BodyCase{"houseAdStart",
             [](RequestManager& r, ServerResponse d) { return r.startHouseAd("57", 3, std::move(d)); },
             Endpoint::houseAdStart, R"({"u_id":"57","t":"3"})"},
    BodyCase{"houseAdEnd",
             [](RequestManager& r, ServerResponse d) { return r.endHouseAd("57", "a1", std::move(d)); },
             Endpoint::houseAdEnd, R"({"u_id":"57","id":"a1"})"},
};

INSTANTIATE_TEST_SUITE_P(Endpoints, RequestBodies, ::testing::ValuesIn(bodyCases),
                         [](const ::testing::TestParamInfo<BodyCase>& info) {
                             return std::string(info.param.name);
                         });

// Walks the contract's own table, so an endpoint added there without a row in bodyCases fails
// here, with its file named.
TEST(RequestBodyCases, CoverEveryEndpointOfTheContract) {
    for (const wire::EndpointContract& contract : wire::endpoints)
        EXPECT_TRUE(std::any_of(bodyCases.begin(), bodyCases.end(),
                                [&](const BodyCase& c) { return c.endpoint == contract.endpoint; }))
            << contract.file << " has no body case";
}

// Without the added slash the address would end in "Vesperineconfa.cnf".
TEST(RequestManagerAddress, AnAddressWithoutItsLastSlashStillNamesTheEndpoints) {
    ClientSide client;
    ScriptedHttpClient http(client.engine.mainThread());
    client.startRun(http, ServerSettings{"https://game.test/Vesperine", "AB"});
    client.requests->startRoutine(client.requests->getConf(nullptr));
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].url, "https://game.test/Vesperine/confa.cnf");
}

struct DateCase {
    const char* name;
    const char* header;
    // Empty when the header must be refused.
    std::optional<int64_t> unixSeconds;
};

class DateHeaders : public ::testing::TestWithParam<DateCase> {};

// The parser is static, so no run or client is needed.
TEST_P(DateHeaders, ParseOnlyInTheFixedForm) {
    EXPECT_EQ(RequestManager::parseDateHeader(GetParam().header), GetParam().unixSeconds)
        << GetParam().header;
}

// The pairs mark the limits: 29 February is accepted in the leap year 2028, but 30 February is
// refused although its form is right. The zone must read GMT, and the older form with the full
// weekday name is refused too.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateHeaders,
    ::testing::Values(DateCase{"epoch", "Thu, 01 Jan 1970 00:00:00 GMT", 0},
                      DateCase{"today", "Wed, 23 Dec 2026 05:06:04 GMT", 1798002364},
                      DateCase{"leapDay", "Tue, 29 Feb 2028 23:59:59 GMT", 1835481599},
                      DateCase{"noSuchDay", "Wed, 30 Feb 2026 05:06:04 GMT", std::nullopt},
                      DateCase{"notGmt", "Wed, 23 Dec 2026 05:06:04 UTC", std::nullopt},
                      DateCase{"otherForm", "Wednesday, 23-Dec-26 05:06:04 GMT", std::nullopt},
                      DateCase{"noSuchMonth", "Wed, 23 Dek 2026 05:06:04 GMT", std::nullopt},
                      DateCase{"empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

TEST(RequestManagerClock, AMissingOrUnreadableDateLeavesTheEstimate) {
    ClientSide client;
    // A fixed device time, 100 s ahead of the one dated answer below, lets the delta be compared
    // exactly.
    client.engine.setWallClock(std::make_unique<ManualWallClock>(1'800'000'100));
    ScriptedHttpClient http(client.engine.mainThread());
    client.startRun(http, ServerSettings{"https://game.test/", "AB"});
    RequestManager& requests = *client.requests;

    // Plays one configuration request whose answer carries the given Date, or none. The answer is
    // set up before the request starts. The request must succeed in each case, so a bad date costs
    // the player nothing but the new estimate.
    const auto answerDated = [&](std::optional<std::string> date) {
        HttpResponse response;
        response.status = 200;
        response.text = "{}";
        if (date) response.headers.emplace_back("Date", *date);
        http.answer(Endpoint::config, response);
        auto answer =
            client.await([&](ServerResponse done) { requests.startRoutine(requests.getConf(done)); });
        ASSERT_TRUE(answer && *answer);
    };
    answerDated("Fri, 15 Jan 2027 08:00:00 GMT"); // 1800000000
    // 1800000100 on the device less 1800000000 from the header.
    EXPECT_EQ(requests.dateTimeDelta, 100);
    answerDated(std::nullopt);
    EXPECT_EQ(requests.dateTimeDelta, 100);
    answerDated("yesterday");
    // The delta of 100 from the first answer still holds: 1800000100 - 100.
    EXPECT_EQ(requests.ServerTimeStamp(), 1'800'000'000);
}

} // namespace
} // namespace amorelle
