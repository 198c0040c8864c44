// The real server killed with SIGKILL under load: after a restart every answered request is in the
// database and every balance equals the sum of its ledger.
#include "support/ServerProcess.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace amorelle::gameserver::testing {
namespace {

using nlohmann::json;

// What one client was told had succeeded. Only answers with status 200 are noted here, so
// everything in it must be found again after the kill.
struct Answered {
    std::string uid;
    int64_t savedNovels = 0;           // each save finishes the first episode of another novel
    std::vector<std::string> unlocked; // "kind:item"
};

TEST(CrashTest, KilledUnderLoadLosesNoAnsweredRequest) {
    TempDir dir;
    {
        // The setting is stored before the server starts, and the block closes this connection
        // first.
        auto database = openDatabase("sqlite:" + (dir.path() / "amorelle.db").string());
        ASSERT_TRUE(database.ok());
        ASSERT_TRUE(storeEconomySetting(**database, "start.crystals", "60").ok());
    }
    ServerProcess server(dir.path(), {"--threads", "64"});
    constexpr int clients = 8;
    constexpr int requestsPerClient = 400; // bounded in count; the kill ends it sooner
    // Sized once and never grown, so each thread can keep a reference to its own element and write
    // it without a lock.
    std::vector<Answered> answered(clients);
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    const std::pair<const char*, const char*> items[] = {{"2", "15"}, {"4", "3"}, {"1", "paidKey"}};
    for (int i = 0; i < clients; ++i) {
        // The index is captured by value because the loop changes it while the thread runs;
        // everything else outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", server.port());
            client.set_connection_timeout(2);
            client.set_read_timeout(5);
            auto post = [&](wire::Endpoint endpoint, const json& body) {
                return client.Post(("/Vesperine/" + std::string(wire::fileOf(endpoint))).c_str(),
                                   httplib::Params{{"data", body.dump()}});
            };
            auto login = post(wire::Endpoint::login, {{wire::key::uid, "-1"}, {wire::key::gameCenter, "-1"}});
            // A client whose log-in got no answer leaves its uid empty, and the checks below pass
            // over it.
            if (!login || login->status != 200) return;
            Answered& mine = answered[i];
            mine.uid = json::parse(login->body)["u_id"];
            for (int n = 1; n <= requestsPerClient; ++n) {
                bool reached;
                // Requests 50, 100 and 150 unlock items 0, 1 and 2: for n = 100 the index is 100 /
                // 50 - 1 = 1. At n = 200 the quotient is 4, so that request and the later ones are
                // saves again.
                if (n % 50 == 0 && n / 50 <= 3) {
                    auto [kind, item] = items[n / 50 - 1];
                    auto answer = post(wire::Endpoint::unlockContent, {{wire::key::uid, mine.uid},
                                                                       {wire::key::novelNumber, "3"},
                                                                       {"m", kind},
                                                                       {"p", "0"},
                                                                       {"v", item}});
                    // The result is false only when no response came at all. An answer with
                    // another status still counts as reached, but is not noted as a success.
                    reached = static_cast<bool>(answer);
                    if (answer && answer->status == 200)
                        mine.unlocked.push_back(std::string(kind) + ":" + item);
                } else {
                    // The novel number is n, different in each request, so every answered save
                    // should leave a row of its own.
                    auto answer = post(wire::Endpoint::saveEpisode,
                                       {{wire::key::uid, mine.uid}, {"n", std::to_string(n)}, {"ep", "2"}});
                    reached = static_cast<bool>(answer);
                    if (answer && answer->status == 200) ++mine.savedNovels;
                }
                if (!reached) return; // the server is gone
                ++total;
            }
        });
    }
    // Kill once the load is well under way (bounded by a real-time limit in case it never gets there).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The threshold is 8 * 400 / 3 = 1066 answered requests, about a third of the load, so clients
    // are still sending when the signal comes.
    while (total < clients * requestsPerClient / 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGKILL cannot be caught, so the server gets no chance to write out anything it still holds
    // in memory.
    server.kill(SIGKILL);
    // The clients' notes are plain fields; only after the joins may this thread read them.
    for (auto& thread : threads) thread.join();
    ASSERT_GT(total.load(), 0);

    // The second server starts on the same directory and has to recover from what the first one
    // left on disk.
    ServerProcess restarted(dir.path());
    httplib::Client client("127.0.0.1", restarted.port());
    client.set_read_timeout(5);
    int checkedAccounts = 0;
    for (const Answered& mine : answered) {
        if (mine.uid.empty()) continue;
        ++checkedAccounts;
        auto login = client.Post(
            ("/Vesperine/" + std::string(wire::fileOf(wire::Endpoint::login))).c_str(),
            httplib::Params{
                {"data", json{{wire::key::uid, mine.uid}, {wire::key::gameCenter, "-1"}}.dump()}});
        ASSERT_TRUE(login);
        EXPECT_EQ(login->status, 200) << "an answered log-in made an account that must survive";
        auto unlocked = client.Post(
            ("/Vesperine/" + std::string(wire::fileOf(wire::Endpoint::unlockedContent))).c_str(),
            httplib::Params{
                {"data", json{{wire::key::uid, mine.uid}, {wire::key::novelNumber, "3"}}.dump()}});
        ASSERT_TRUE(unlocked);
        json lists = json::parse(unlocked->body);
        for (const std::string& entry : mine.unlocked) {
            // The entry "2:15" splits into kind "2" and item "15"; the cut at position 2 relies on
            // kinds of one character.
            std::string kind = entry.substr(0, 1), item = entry.substr(2);
            std::string list = lists[kind == "1" ? "d" : kind == "2" ? "c" : kind == "3" ? "a" : "h"];
            // Commas around both sides make the match whole: ",13," does not contain ",3,".
            EXPECT_NE(("," + list + ",").find("," + item + ","), std::string::npos) << entry;
        }
    }
    EXPECT_GT(checkedAccounts, 0);
    // The server is stopped here, before the test opens the database itself.
    EXPECT_EQ(WEXITSTATUS(restarted.kill(SIGTERM)), 0) << "SIGTERM stops the server cleanly";

    auto database = openDatabase("sqlite:" + (dir.path() / "amorelle.db").string());
    ASSERT_TRUE(database.ok());
    auto outcome = (*database)->transact([&](SqlSession& sql) {
        for (const Answered& mine : answered) {
            if (mine.uid.empty()) continue;
            auto rows = sql.query("SELECT COUNT(*) FROM episodes e JOIN accounts a ON a.id = e.account_id "
                                  "WHERE a.uid = ?",
                                  {mine.uid});
            // There may be more rows than answers, never fewer: a save can be committed just
            // before the kill without its answer arriving.
            EXPECT_GE(rows.at(0).integer(0), mine.savedNovels) << "an answered episode counter was lost";
        }
        // Counts the accounts whose balance differs from their ledger, over all accounts, noted by
        // a client or not. COALESCE turns the NULL that SUM gives for no rows into 0, as a
        // comparison with NULL would hide the account.
        auto mismatched =
            sql.query("SELECT COUNT(*) FROM accounts a WHERE a.crystals <> (SELECT COALESCE(SUM(crystals), "
                      "0) FROM ledger l "
                      "WHERE l.account_id = a.id) OR a.keys <> (SELECT COALESCE(SUM(keys), 0) FROM ledger l "
                      "WHERE l.account_id = a.id)");
        EXPECT_EQ(mismatched.at(0).integer(0), 0);
        return Commit::No;
    });
    ASSERT_TRUE(outcome.ok());
}

} // namespace
} // namespace amorelle::gameserver::testing
