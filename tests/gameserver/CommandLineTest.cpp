/*
 * Runs the server's command line inside the test process, with string streams in place of its
 * output and error streams, and judges it by exit status, text and the files it leaves. Each test
 * works in a temporary directory, and commands run one after another share state only through the
 * files there. Where a command needs data that only a player's requests create, the test opens the
 * same database file and calls the endpoints directly. The later tests check file permissions and
 * a start that is refused.
 */
#include "CommandLine.h"

#include "HttpServer.h"
#include "ServerLog.h"

#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>

namespace amorelle::gameserver::testing {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run(std::vector<std::string> arguments) {
    std::ostringstream out, err;
    int status = runCommandLine(arguments, out, err);
    return {status, out.str(), err.str()};
}

TEST(CommandLine, HelpAndBadArguments) {
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("amorelle-server init"), std::string::npos);

    // Each list has one thing wrong, so the status and the error line can come from that alone.
    const std::vector<std::vector<std::string>> bad = {
        {"--listen"},       {"--bogus"},
        {"serve-me"},       {"--listen", "nowhere", "--data-dir", "/tmp"},
        {"--threads", "0"}, {"--connections-per-address", "-1"}};
    for (const auto& arguments : bad) {
        TempDir dir;
        std::vector<std::string> withDir = arguments;
        // A data directory is added only to lists of two or more words that lack one. Added to a
        // lone "--listen", it would be taken for that option's missing value and change the case.
        if (std::find(withDir.begin(), withDir.end(), "--data-dir") == withDir.end() && withDir.size() > 1) {
            withDir.emplace_back("--data-dir");
            withDir.push_back(dir.path().string());
        }
        Outcome result = run(withDir);
        EXPECT_NE(result.status, 0) << arguments.front();
        // One newline means one line of error: neither silence nor a page of usage text.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST(CommandLine, InitPrintsThePinnedKey) {
    TempDir dir;
    Outcome first = run({"init", "--data-dir", dir.path().string()});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(std::regex_match(first.out, std::regex("^[0-9A-F]{540}\n$")));
    EXPECT_EQ(run({"init", "--data-dir", dir.path().string()}).out, first.out);
}

TEST(CommandLine, AdminCreatesCodesSetsTheConfigurationAndShowsAccounts) {
    TempDir dir;
    std::string dataDir = dir.path().string();
    // Puts "admin" and the data directory before the given words, so every call below works on the
    // same database.
    auto admin = [&](std::vector<std::string> words) {
        std::vector<std::string> arguments = {"admin", "--data-dir", dataDir};
        arguments.insert(arguments.end(), words.begin(), words.end());
        return run(arguments);
    };
    EXPECT_EQ(
        admin({"code", "create", "Winter_Gift", "--crystals", "30", "--keys", "1", "--uses", "10"}).status,
        0);
    // The code above was typed as "Winter_Gift" but stored in lower case, so this one collides
    // with it.
    EXPECT_NE(admin({"code", "create", "winter_gift"}).status, 0) << "codes are unique, in lower case";
    EXPECT_NE(admin({"code", "create", "nounderscore"}).status, 0)
        << "without \"_\" the game sends a referral";
    EXPECT_NE(admin({"code", "create", "a_b", "--crystals", "x"}).status, 0);
    EXPECT_NE(admin({"code", "create", "bad_gift", "--crystals", "-5"}).status, 0);
    Outcome list = admin({"code", "list"});
    // The columns are separated by tabs: 30 crystals and 1 key as created, and the 10 uses at the
    // end.
    EXPECT_NE(list.out.find("winter_gift\t30\t1\t0\t0\t10"), std::string::npos) << list.out;

    EXPECT_EQ(admin({"config", "set", "config.v", "2.1.0"}).status, 0);
    EXPECT_NE(admin({"config", "set", "config.adc", "many"}).status, 0);
    EXPECT_NE(admin({"config", "set", "no.such", "1"}).status, 0);
    EXPECT_NE(admin({"config", "show"}).out.find("config.v\t2.1.0"), std::string::npos);

    // An account made through the endpoints shows with its ledger.
    {
        auto database = openDatabase("sqlite:" + (dir.path() / "amorelle.db").string());
        ASSERT_TRUE(database.ok()) << database.error();
        // These objects are declared before the endpoints that are given them, so they are
        // destroyed after them.
        ManualServerClock clock(startTime);
        PriceBook prices;
        FixedSocialVerifier social;
        EconomySettingsCache settings(**database, std::chrono::milliseconds(0));
        Endpoints endpoints({**database, clock, prices, social, settings, ""});
        // An identifier of "-1" stands for a player without an account; the reply carries the new
        // one, which the next request must send.
        Reply login = endpoints.handle("login9.php", R"({"u_id":"-1","u_gc":"-1"})");
        std::string uid = nlohmann::json::parse(login.body)["u_id"];
        endpoints.handle("referal.php", R"({"u_id":")" + uid + R"(","m":"winter_gift"})");
        Outcome shown = admin({"account", "show", uid});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_NE(shown.out.find("signup"), std::string::npos);
        // Redeeming the code wrote a ledger line with its 30 crystals, its 1 key and the reason,
        // the code's name in lower case.
        EXPECT_NE(shown.out.find("30\t1\tcode winter_gift"), std::string::npos) << shown.out;
    }
    EXPECT_NE(admin({"account", "show", "0123456789abcdef0123456789abcdef"}).status, 0);
    EXPECT_NE(admin({"frobnicate"}).status, 0);
}

// Every player's identifier, their only credential, is in the database: nobody but the server's
// user reads the data directory, the database, its log or the server's logs.
TEST(CommandLine, TheDataIsTheServersUsersAlone) {
    TempDir dir;
    std::filesystem::path dataDir = dir.path() / "data";
    // An older server left its log readable by everyone.
    std::filesystem::create_directories(dataDir);
    std::filesystem::permissions(dataDir, std::filesystem::perms(0755));
    {
        std::ofstream old(dataDir / "server.log");
        old << "info an older line\n";
    }
    std::filesystem::permissions(dataDir / "server.log", std::filesystem::perms(0644));
    Log::setFile(dataDir / "server.log");
    Log::info("a line");
    // The log is set through static calls and would keep this path after the test, when the
    // temporary directory is gone, so an empty path replaces it.
    Log::setFile({});
    AccessLog(dataDir / "access.log").write("a request");

    // This directory does not exist yet: the admin command has to make it, with the right
    // permissions from the start.
    std::filesystem::path fresh = dir.path() / "fresh";
    ASSERT_EQ(run({"admin", "--data-dir", fresh.string(), "config", "set", "start.keys", "3"}).status, 0);
    // This connection stays open during the checks, because SQLite deletes the -wal and -shm files
    // when the last connection closes.
    auto database = openDatabase("sqlite:" + (fresh / "amorelle.db").string());
    ASSERT_TRUE(database.ok());
    ASSERT_TRUE(storeEconomySetting(**database, "start.keys", "4").ok()); // the log is written

    auto mode = [](const std::filesystem::path& path) {
        // The mask keeps the nine read, write and execute bits, so the result compares directly
        // with an octal number such as 0600.
        return static_cast<int>(std::filesystem::status(path).permissions() & std::filesystem::perms::all);
    };
    const std::pair<std::filesystem::path, int> expected[] = {
        {fresh, 0700},
        {fresh / "amorelle.db", 0600},
        {fresh / "amorelle.db-wal", 0600},
        {fresh / "amorelle.db-shm", 0600},
        {dataDir / "server.log", 0600},
        {dataDir / "access.log", 0600},
    };
    for (const auto& [path, bits] : expected) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(mode(path), bits) << path;
    }
}

// The Facebook token check needs our application's id, or tokens of any application would do.
TEST(CommandLine, AFacebookTokenWithoutTheApplicationIdIsRefusedAtStart) {
    // The identifier is absent in the first case and empty in the second; both must be refused
    // alike.
    const nlohmann::json cases[] = {
        {{"facebook_app_token", "77|secret"}},
        {{"facebook_app_token", "77|secret"}, {"facebook_app_id", ""}},
    };
    for (const nlohmann::json& settings : cases) {
        TempDir dir;
        // The temporary stream is closed at the end of this statement, so the settings are on disk
        // before the command reads them.
        std::ofstream(dir.path() / "server.json") << settings.dump();
        Outcome outcome = run({"--plain-http", "--listen", "127.0.0.1:0", "--data-dir", dir.path().string()});
        EXPECT_EQ(outcome.status, 2) << settings.dump();
        EXPECT_NE(outcome.err.find("application id"), std::string::npos) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "amorelle.db"))
            << "refused before anything is made";
    }
}

} // namespace
} // namespace amorelle::gameserver::testing
