// SIGTERM while the storage holds requests the server has read: it stops taking connections,
// answers every one of them, writes their access-log lines and exits 0, on both engines.
#include "support/PostgresCluster.h"
#include "support/RawConnection.h"
#include "support/ServerProcess.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <sys/wait.h>
#include <thread>

namespace amorelle::gameserver::testing {
namespace {

using nlohmann::json;

// Polls a condition that the server brings about, for at most ten seconds.
template <typename Condition> bool eventually(Condition condition) {
    // The condition is tried before the clock is looked at, so it runs at least once. There is no
    // pause between tries; the condition's own cost sets the pace.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
        if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
}

class SigtermTest : public ::testing::TestWithParam<Backend> {};

// Blocks the storage from the test's side, sends six saves that must wait for it, signals the
// server and only then lets the storage go. The answers, exit status, access log and stored rows
// then show whether any save was lost.
TEST_P(SigtermTest, AnswersEveryRequestInFlightThenExitsWithZero) {
    TempDir dir;
    std::string location = GetParam() == Backend::Sqlite ? "sqlite:" + (dir.path() / "amorelle.db").string()
                                                         : PostgresCluster::shared().freshDatabase();
    // The test opens the same storage as the server process, both to block it and to count the
    // rows at the end.
    auto database = openDatabase(location, 1);
    ASSERT_TRUE(database.ok()) << database.error();
    ServerProcess server(dir.path(), {"--db", location});

    constexpr int inFlight = 6;
    std::vector<std::string> uids;
    for (int i = 0; i < inFlight; ++i) {
        RawConnection login(server.port());
        ASSERT_TRUE(login.send(formPost(wire::Endpoint::login, R"({"u_id":"-1","u_gc":"-1"})")));
        auto answer = login.readAnswer(10000);
        ASSERT_TRUE(answer && statusOf(*answer) == 200);
        // The answer is raw HTTP, so the JSON starts four characters after the start of the blank
        // line that ends the headers.
        uids.push_back(json::parse(answer->substr(answer->find("\r\n\r\n") + 4))["u_id"]);
    }

    // A transaction of the test's own writes each account's episode row, so the server's saves
    // of the same rows wait for it.
    std::promise<void> holding, release;
    std::thread holder([&] {
        auto outcome = (*database)->transact([&](SqlSession& sql) {
            sql.execute("INSERT INTO episodes (account_id, novel, episode) SELECT id, 3, 1 FROM accounts");
            // Signalled only after the insert, so whoever waits on it knows the rows are already
            // held.
            holding.set_value();
            release.get_future().wait();
            // Rolling back removes the rows for episode 1, so the final count sees only what the
            // server saved.
            return Commit::No;
        });
        EXPECT_TRUE(outcome.ok());
    });
    holding.get_future().wait();

    std::vector<std::unique_ptr<RawConnection>> clients;
    std::vector<int> ports;
    for (int i = 0; i < inFlight; ++i) {
        clients.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(clients.back()->connected());
        ports.push_back(clients.back()->localPort());
        ASSERT_TRUE(clients.back()->send(formPost(
            wire::Endpoint::saveEpisode, json{{wire::key::uid, uids[i]}, {"n", "3"}, {"ep", "2"}}.dump())));
    }
    // Without this wait the signal could overtake requests the server had not yet read, and those
    // are not promised an answer. The clients' local ports tell which connections to look for.
    ASSERT_TRUE(eventually([&] { return serverHasReadAll(server.port(), ports); }));
    RawConnection idle(server.port()); // kept open, with no request: closed by the stop

    server.signal(SIGTERM);
    EXPECT_TRUE(eventually([&] { return !RawConnection(server.port()).connected(); }))
        << "no new connections once stopping";
    EXPECT_TRUE(idle.closedByServer(10000));
    // Released only after new connections are refused and the idle one is closed, which proves
    // both happen while the saves are still waiting.
    release.set_value();
    holder.join();

    for (auto& client : clients) {
        auto answer = client->readAnswer(10000);
        ASSERT_TRUE(answer) << "a request in flight was cut";
        EXPECT_EQ(statusOf(*answer), 200) << *answer;
        EXPECT_NE(answer->find("Connection: close"), std::string::npos);
    }
    int status = server.wait();
    // The exit code below has a meaning only if the process ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Read after the process has ended, so no line can still be on its way.
    std::ifstream log(dir.path() / "access.log");
    int saves = 0;
    for (std::string line; std::getline(log, line);)
        if (line.find("POST /Vesperine/saveEp.php 200") != std::string::npos) ++saves;
    EXPECT_EQ(saves, inFlight) << "every answered request has its line";
    auto outcome = (*database)->transact([&](SqlSession& sql) {
        EXPECT_EQ(sql.query("SELECT COUNT(*) FROM episodes WHERE episode = 2").at(0).integer(0), inFlight);
        return Commit::No;
    });
    EXPECT_TRUE(outcome.ok());
}

INSTANTIATE_TEST_SUITE_P(Sqlite, SigtermTest, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, SigtermTest, ::testing::Values(Backend::Postgres));

} // namespace
} // namespace amorelle::gameserver::testing
