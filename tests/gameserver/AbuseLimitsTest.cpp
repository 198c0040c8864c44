// The abuse limits of the settings, on SQLite and PostgreSQL: each case fills a limit (or not),
// sends one more request, and checks its answer and what the database holds afterwards.
#include "support/TestServer.h"

#include "GameRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace amorelle::gameserver::testing {
namespace {

using nlohmann::json;

// A request from a peer, with the X-Forwarded-For it carries (none when empty).
ClientRequest from(const std::string& peer, const std::string& forwardedFor = "") {
    // With an empty argument no header is added at all, which is different from sending the header
    // with an empty value.
    ClientRequest client{peer, {}};
    if (!forwardedFor.empty()) client.headers.emplace_back("x-forwarded-for", forwardedFor);
    return client;
}
// The accounts made by the harness carry another address, so counts for this one start at zero in
// every case.
const ClientRequest player = from("203.0.113.5");
const ClientRequest otherPlayer = from("203.0.113.6");
const ClientRequest proxy = from("127.0.0.1");
ClientRequest viaProxy(const std::string& forwardedFor) {
    return from("127.0.0.1", forwardedFor);
}

// What a case works with: the harness and two accounts that have played, the second one's
// referral code being the one typed.
struct Scene {
    EndpointHarness& server;
    std::string uid;
    std::string owner;
    std::string ownerCode;

    int send(wire::Endpoint name, json body, const ClientRequest& origin = player) {
        return server.call(name, body, origin).status;
    }
    // A uid of -1 with a game center of -1 asks for a new account, so each call answered 200 adds
    // one row to accounts.
    int anonymousLogin(const ClientRequest& origin) {
        return send(wire::Endpoint::login, {{wire::key::uid, "-1"}, {wire::key::gameCenter, "-1"}}, origin);
    }
    // Only the length of the bug text varies, one byte per character, and that is what the daily
    // byte limit adds up. Under a limit of 100, a report of 60 followed by 41 makes 101 and is
    // refused, while 60 followed by 40 lands on 100 and is accepted.
    int report(const std::string& who, size_t bytes, const ClientRequest& origin = player) {
        return send(wire::Endpoint::report,
                    {{wire::key::uid, who},
                     {wire::key::bugText, std::string(bytes, 'x')},
                     {wire::key::novelNumber, "3"},
                     {"e", "2"},
                     {"d", "1"},
                     {"r", "0"}},
                    origin);
    }
    // A new account from its own address that has finished an episode and types the owner's code.
    int referral(int index) {
        // A separate address for each index keeps these logins clear of the limit on accounts per
        // address. Use an index once per case.
        ClientRequest origin = from("192.0.2." + std::to_string(index));
        json login = nlohmann::json::parse(
            server
                .call(wire::Endpoint::login, {{wire::key::uid, "-1"}, {wire::key::gameCenter, "-1"}}, origin)
                .body);
        // If the login gave no id, this conversion throws and the case fails here instead of going
        // on with an empty uid.
        std::string who = login["u_id"];
        // The saved episode is what makes the account count as having played. Without it the
        // referral is answered with code -6 and no credit is recorded.
        server.call(wire::Endpoint::saveEpisode, {{wire::key::uid, who}, {"n", "3"}, {"ep", "2"}}, origin);
        return send(wire::Endpoint::referral, {{wire::key::uid, who}, {"m", ownerCode}}, origin);
    }
};

struct LimitCase {
    const char* name;
    // Written after the two accounts exist, so a low limit cannot get in the way of the setup.
    std::vector<std::pair<const char*, const char*>> settings;
    std::function<void(Scene&)> before; // every request here is answered 200
    // Returns the status to compare, normally that of the one request sent after the limit has
    // been filled.
    std::function<int(Scene&)> request;
    int status;
    const char* query; // what the database holds afterwards
    // For a refused request this is the value from before it, which shows that the refusal left no
    // trace.
    int64_t expected;
};

const char* accountsFromPlayer = "SELECT COUNT(*) FROM accounts WHERE created_from = '203.0.113.5'";

// Cases come in groups: one reaches a limit, and its neighbours change a single thing, such as the
// address, the account, the time or a limit of 0, to show what the limit depends on. Keep a new
// case to one such change, and give it a unique name of letters and digits, since the name becomes
// part of the test's name.
const LimitCase limitCases[] = {
    {"AccountsPerAddressInAnHour",
     {{"limit.accounts_per_address_hour", "3"}},
     [](Scene& s) {
         // Three logins fill the limit, so the fourth is refused and the count stays at 3.
         for (int i = 0; i < 3; ++i) ASSERT_EQ(s.anonymousLogin(player), 200);
     },
     [](Scene& s) { return s.anonymousLogin(player); },
     429,
     accountsFromPlayer,
     3},
    {"AccountsFromAnotherAddress",
     {{"limit.accounts_per_address_hour", "3"}},
     [](Scene& s) {
         // The final count takes in every account: the scene's two, these three and the one from
         // the other address make 6.
         for (int i = 0; i < 3; ++i) ASSERT_EQ(s.anonymousLogin(player), 200);
     },
     [](Scene& s) { return s.anonymousLogin(otherPlayer); },
     200,
     "SELECT COUNT(*) FROM accounts",
     6},
    {"AccountsAfterTheHour",
     {{"limit.accounts_per_address_hour", "3"}},
     [](Scene& s) {
         for (int i = 0; i < 3; ++i) ASSERT_EQ(s.anonymousLogin(player), 200);
         // One second past the hour. The old accounts no longer count against the limit but stay
         // in the table, so the total is 4.
         s.server.clock.advance(3601);
     },
     [](Scene& s) { return s.anonymousLogin(player); },
     200,
     accountsFromPlayer,
     4},
    {"AccountsLimitOff",
     {{"limit.accounts_per_address_hour", "0"}},
     [](Scene& s) {
         // A limit of 0 switches the check off: 25 logins and one more give 26 accounts.
         for (int i = 0; i < 25; ++i) ASSERT_EQ(s.anonymousLogin(player), 200);
     },
     [](Scene& s) { return s.anonymousLogin(player); },
     200,
     accountsFromPlayer,
     26},
    {"ForwardedForOfAnUnnamedPeerIsIgnored",
     {{"limit.accounts_per_address_hour", "3"}},
     [](Scene& s) {
         // Every request claims a different forwarded address, but no proxy is named in the
         // settings, so all of them count against the peer.
         for (int i = 0; i < 3; ++i)
             ASSERT_EQ(s.anonymousLogin(from("203.0.113.5", "10.9.9." + std::to_string(i))), 200);
     },
     [](Scene& s) { return s.anonymousLogin(from("203.0.113.5", "10.9.9.99")); },
     429,
     accountsFromPlayer,
     3},
    {"ForwardedForOfTheNamedProxyCounts",
     {{"limit.accounts_per_address_hour", "3"}, {"proxy.trusted", "10.0.0.1, 127.0.0.1"}},
     [](Scene& s) {
         // The peer is the second name in a list written with a comma and a space, so this also
         // checks how the list is split. The accounts are recorded under the forwarded address,
         // not the proxy's.
         for (int i = 0; i < 3; ++i) ASSERT_EQ(s.anonymousLogin(viaProxy("203.0.113.5")), 200);
     },
     [](Scene& s) { return s.anonymousLogin(viaProxy("203.0.113.5")); },
     429,
     accountsFromPlayer,
     3},
    {"ProxiedPlayersCountApart",
     {{"limit.accounts_per_address_hour", "3"}, {"proxy.trusted", "127.0.0.1"}},
     [](Scene& s) {
         // Both players arrive through the same peer. Counting by peer would refuse the second
         // one.
         for (int i = 0; i < 3; ++i) ASSERT_EQ(s.anonymousLogin(viaProxy("203.0.113.5")), 200);
     },
     [](Scene& s) { return s.anonymousLogin(viaProxy("203.0.113.9")); },
     200,
     "SELECT COUNT(*) FROM accounts WHERE created_from = '203.0.113.9'",
     1},
    {"AddressesWrittenByTheClientBeforeTheProxyAreNotBelieved",
     {{"limit.accounts_per_address_hour", "3"}, {"proxy.trusted", "127.0.0.1"}},
     [](Scene& s) {
         // The first entry changes with each request while the last stays the same. The last one
         // decides, because it is the one the named proxy added, so varying the first wins no
         // extra accounts.
         for (int i = 0; i < 3; ++i)
             ASSERT_EQ(s.anonymousLogin(viaProxy("10.1.1." + std::to_string(i) + ", 203.0.113.5")), 200);
     },
     [](Scene& s) { return s.anonymousLogin(viaProxy("10.1.1.77, 203.0.113.5")); },
     429,
     accountsFromPlayer,
     3},
    {"ProxyWithoutForwardedForCountsAsItself",
     {{"limit.accounts_per_address_hour", "3"}, {"proxy.trusted", "127.0.0.1"}},
     [](Scene& s) {
         // With no header to read, the proxy's own address is the one counted and stored.
         for (int i = 0; i < 3; ++i) ASSERT_EQ(s.anonymousLogin(proxy), 200);
     },
     [](Scene& s) { return s.anonymousLogin(proxy); },
     429,
     "SELECT COUNT(*) FROM accounts WHERE created_from = '127.0.0.1'",
     3},

    {"ReportsPerDay",
     {{"limit.reports_per_day", "2"}},
     [](Scene& s) {
         for (int i = 0; i < 2; ++i) ASSERT_EQ(s.report(s.uid, 10), 200);
     },
     [](Scene& s) { return s.report(s.uid, 10); },
     429,
     "SELECT COUNT(*) FROM reports",
     2},
    {"ReportsOnTheNextDay",
     {{"limit.reports_per_day", "2"}},
     [](Scene& s) {
         for (int i = 0; i < 2; ++i) ASSERT_EQ(s.report(s.uid, 10), 200);
         // Moving on by exactly the window's length is already enough to free the limit.
         s.server.clock.advance(rules::dayWindowSeconds);
     },
     [](Scene& s) { return s.report(s.uid, 10); },
     200,
     "SELECT COUNT(*) FROM reports",
     3},
    {"ReportBytesPerDay",
     {{"limit.reports_per_day", "0"}, {"limit.report_bytes_per_day", "100"}},
     [](Scene& s) { ASSERT_EQ(s.report(s.uid, 60), 200); },
     [](Scene& s) { return s.report(s.uid, 41); },
     429,
     "SELECT COUNT(*) FROM reports",
     1},
    {"ReportBytesUpToTheLimit",
     {{"limit.reports_per_day", "0"}, {"limit.report_bytes_per_day", "100"}},
     [](Scene& s) { ASSERT_EQ(s.report(s.uid, 60), 200); },
     [](Scene& s) { return s.report(s.uid, 40); },
     200,
     "SELECT COUNT(*) FROM reports",
     2},
    {"ReportsOfAnotherAccount",
     {{"limit.reports_per_day", "2"}},
     [](Scene& s) {
         // The limit is kept per account: the owner's first report passes from the same address
         // that sent the other two.
         for (int i = 0; i < 2; ++i) ASSERT_EQ(s.report(s.uid, 10), 200);
     },
     [](Scene& s) { return s.report(s.owner, 10); },
     200,
     "SELECT COUNT(*) FROM reports",
     3},
    {"AnonymousReportsPerAddress",
     {{"limit.reports_per_day", "2"}},
     [](Scene& s) {
         // The uid -100 stands for no account, so these reports are counted by the address they
         // come from.
         for (int i = 0; i < 2; ++i) ASSERT_EQ(s.report("-100", 10), 200);
     },
     [](Scene& s) { return s.report("-100", 10); },
     429,
     "SELECT COUNT(*) FROM reports",
     2},
    {"AnonymousReportsFromAnotherAddress",
     {{"limit.reports_per_day", "2"}},
     [](Scene& s) {
         for (int i = 0; i < 2; ++i) ASSERT_EQ(s.report("-100", 10), 200);
     },
     [](Scene& s) { return s.report("-100", 10, otherPlayer); },
     200,
     "SELECT COUNT(*) FROM reports",
     3},

    {"ReferralFromAnAccountThatHasNotPlayed",
     {},
     [](Scene&) {},
     [](Scene& s) {
         json login = nlohmann::json::parse(
             s.server
                 .call(wire::Endpoint::login, {{wire::key::uid, "-1"}, {wire::key::gameCenter, "-1"}}, player)
                 .body);
         Reply reply = s.server.call(wire::Endpoint::referral,
                                     {{wire::key::uid, login["u_id"]}, {"m", s.ownerCode}}, player);
         // A referral from an account that has not played is still answered 200, with the refusal
         // in the body. The check is folded into a status to fit the table: 200 if the code is -6,
         // otherwise 500, which fails the case.
         return reply.status == 200 && json::parse(reply.body)["c"] == "-6" ? 200 : 500;
     },
     200,
     "SELECT COUNT(*) FROM referrals",
     0},
    {"ReferralCreditsPerDay",
     {{"limit.referrals_per_day", "2"}},
     [](Scene& s) {
         // Each credit comes from a different new account, so what fills up is the allowance of
         // the owner whose code they typed.
         for (int i = 1; i <= 2; ++i) ASSERT_EQ(s.referral(i), 200);
     },
     [](Scene& s) { return s.referral(3); },
     429,
     "SELECT COUNT(*) FROM referrals",
     2},
    {"ReferralCreditsOnTheNextDay",
     {{"limit.referrals_per_day", "2"}},
     [](Scene& s) {
         for (int i = 1; i <= 2; ++i) ASSERT_EQ(s.referral(i), 200);
         s.server.clock.advance(rules::dayWindowSeconds);
     },
     [](Scene& s) { return s.referral(3); },
     200,
     "SELECT COUNT(*) FROM referrals",
     3},
    {"ReferralCreditsInAll",
     {{"limit.referrals_per_day", "0"}, {"limit.referrals_total", "2"}},
     [](Scene& s) {
         for (int i = 1; i <= 2; ++i) ASSERT_EQ(s.referral(i), 200);
         // The total does not lapse with time, so the third referral is refused even a day later.
         // The owner keeps 10 crystals from the start and 40 for each of the two credits, 90 in
         // all.
         s.server.clock.advance(rules::dayWindowSeconds);
     },
     [](Scene& s) { return s.referral(3); },
     429,
     "SELECT crystals FROM accounts WHERE id = (SELECT MIN(referrer_id) FROM referrals)",
     10 + 2 * 40},

    {"PayingRequestsPerSecond",
     {{"limit.paying_per_second", "2"}},
     [](Scene& s) {
         // An account starts with 2 keys and the daily request leaves them alone. One key is spent
         // here and the third request is refused, so 1 is left.
         ASSERT_EQ(s.send(wire::Endpoint::daily, {{wire::key::uid, s.uid}}), 200);
         ASSERT_EQ(s.send(wire::Endpoint::spendKey, {{wire::key::uid, s.uid}}), 200);
     },
     [](Scene& s) {
         return s.send(wire::Endpoint::spendKey, {{wire::key::uid, s.uid}});
     },
     429,
     "SELECT keys FROM accounts WHERE created_from = '198.51.100.20' ORDER BY id LIMIT 1",
     1},
    {"RefusedPayingRequestsCountToo",
     {{"limit.paying_per_second", "2"}},
     [](Scene& s) {
         ASSERT_EQ(s.send(wire::Endpoint::daily, {{wire::key::uid, s.uid}}), 200);
         // The second daily request is refused as a repeat, yet it uses up the second place in
         // this second. The spend that follows gets 429 and both keys remain.
         ASSERT_EQ(s.send(wire::Endpoint::daily, {{wire::key::uid, s.uid}}), 409);
     },
     [](Scene& s) {
         return s.send(wire::Endpoint::spendKey, {{wire::key::uid, s.uid}});
     },
     429,
     "SELECT keys FROM accounts WHERE created_from = '198.51.100.20' ORDER BY id LIMIT 1",
     2},
    {"PayingRequestsInTheNextSecond",
     {{"limit.paying_per_second", "2"}},
     [](Scene& s) {
         ASSERT_EQ(s.send(wire::Endpoint::daily, {{wire::key::uid, s.uid}}), 200);
         ASSERT_EQ(s.send(wire::Endpoint::spendKey, {{wire::key::uid, s.uid}}), 200);
         // A new second opens a new allowance, so the third request spends the last key and leaves
         // 0.
         s.server.clock.advance(1);
     },
     [](Scene& s) {
         return s.send(wire::Endpoint::spendKey, {{wire::key::uid, s.uid}});
     },
     200,
     "SELECT keys FROM accounts WHERE created_from = '198.51.100.20' ORDER BY id LIMIT 1",
     0},
    {"OtherAccountsArePaidApart",
     {{"limit.paying_per_second", "2"}},
     [](Scene& s) {
         // The first account ends with 1 key and so does the owner after its own spend, which
         // makes the sum 2.
         ASSERT_EQ(s.send(wire::Endpoint::daily, {{wire::key::uid, s.uid}}), 200);
         ASSERT_EQ(s.send(wire::Endpoint::spendKey, {{wire::key::uid, s.uid}}), 200);
     },
     [](Scene& s) {
         return s.send(wire::Endpoint::spendKey, {{wire::key::uid, s.owner}});
     },
     200,
     "SELECT SUM(keys) FROM accounts WHERE created_from = '198.51.100.20'",
     2},
    {"SavingAnEpisodeIsNotPaying",
     {{"limit.paying_per_second", "1"}},
     [](Scene& s) {
         // One spend fills a limit of 1. The save still passes and is stored, as the highest
         // episode becomes 3.
         ASSERT_EQ(s.send(wire::Endpoint::spendKey, {{wire::key::uid, s.uid}}), 200);
     },
     [](Scene& s) {
         return s.send(wire::Endpoint::saveEpisode, {{wire::key::uid, s.uid}, {"n", "3"}, {"ep", "3"}});
     },
     200,
     "SELECT MAX(episode) FROM episodes",
     3},
};

class AbuseLimit : public ::testing::TestWithParam<std::tuple<Backend, LimitCase>> {};

// The order matters: accounts first, then the owner's code, then the settings, and only then the
// requests that fill the limit. Each case gets its own harness, so the expected counts start from
// a known state.
TEST_P(AbuseLimit, RefusesWithTooManyRequestsAndChangesNothing) {
    EndpointHarness server(std::get<0>(GetParam()));
    const LimitCase& c = std::get<1>(GetParam());
    // Braced values are evaluated from left to right, so uid is created before owner. The queries
    // that take the lowest id rely on this to read the first account.
    Scene scene{server, server.newPlayer(), server.newPlayer(), ""};
    scene.ownerCode = server.user(scene.owner)["m"];
    for (const auto& [name, value] : c.settings) server.setSetting(name, value);
    c.before(scene);
    // A failed ASSERT inside the lambda leaves only the lambda, so the test has to stop itself
    // here.
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(c.request(scene), c.status);
    EXPECT_EQ(server.count(c.query), c.expected);
    // Holds for accepted requests as well as refused ones: every balance must still agree with its
    // ledger entries.
    EXPECT_TRUE(server.ledgerMatchesBalances());
}

// Leaves out the backend, so the same name occurs once per backend. That works because each
// backend is its own instantiation with its own prefix; in a single one the names would clash.
auto limitName = [](const auto& info) { return std::string(std::get<1>(info.param).name); };
INSTANTIATE_TEST_SUITE_P(Sqlite, AbuseLimit,
                         ::testing::Combine(::testing::Values(Backend::Sqlite),
                                            ::testing::ValuesIn(limitCases)),
                         limitName);
INSTANTIATE_TEST_SUITE_P(Postgres, AbuseLimit,
                         ::testing::Combine(::testing::Values(Backend::Postgres),
                                            ::testing::ValuesIn(limitCases)),
                         limitName);

// The address a request counts against.
struct AddressCase {
    const char* peer;
    const char* forwardedFor;
    // A comma-separated list of proxy addresses, with or without spaces; empty means that no proxy
    // is named.
    const char* trusted;
    const char* counted;
};

const AddressCase addressCases[] = {
    {"203.0.113.5", "", "", "203.0.113.5"},
    {"203.0.113.5", "198.51.100.1", "", "203.0.113.5"},
    {"203.0.113.5", "198.51.100.1", "127.0.0.1", "203.0.113.5"},
    {"127.0.0.1", "198.51.100.1", "127.0.0.1", "198.51.100.1"},
    {"127.0.0.1", "6.6.6.6, 198.51.100.1", "127.0.0.1", "198.51.100.1"},
    {"127.0.0.1", "198.51.100.1, 10.0.0.2", "127.0.0.1,10.0.0.2", "198.51.100.1"},
    {"127.0.0.1", " 198.51.100.1 ,", "127.0.0.1", "198.51.100.1"},
    {"127.0.0.1", "10.0.0.2", "127.0.0.1, 10.0.0.2", "10.0.0.2"},
    {"127.0.0.1", "", "127.0.0.1", "127.0.0.1"},
    {"::1", "2001:db8::7", "::1", "2001:db8::7"},
};

// Calls the address rule directly, without a server or database, so a failure here points at the
// header reading and not at the limits. The inputs are printed because the cases have no names.
TEST(ClientAddress, ComesFromForwardedForOnlyThroughANamedProxy) {
    for (const AddressCase& c : addressCases)
        EXPECT_EQ(clientAddress(from(c.peer, c.forwardedFor), c.trusted), c.counted)
            << c.peer << " / " << c.forwardedFor << " / " << c.trusted;
}

} // namespace
} // namespace amorelle::gameserver::testing
