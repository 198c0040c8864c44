#include "CommandLine.h"

#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

    const std::vector<std::vector<std::string>> bad = {{"--listen"},
                                                       {"--bogus"},
                                                       {"serve-me"},
                                                       {"--listen", "nowhere", "--data-dir", "/tmp"},
                                                       {"--threads", "0"},
                                                       {"--connections-per-address", "-1"}};
    for (const auto& arguments : bad) {
        TempDir dir;
        std::vector<std::string> withDir = arguments;
        if (std::find(withDir.begin(), withDir.end(), "--data-dir") == withDir.end() && withDir.size() > 1) {
            withDir.push_back("--data-dir");
            withDir.push_back(dir.path().string());
        }
        Outcome result = run(withDir);
        EXPECT_NE(result.status, 0) << arguments.front();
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
    auto admin = [&](std::vector<std::string> words) {
        std::vector<std::string> arguments = {"admin", "--data-dir", dataDir};
        arguments.insert(arguments.end(), words.begin(), words.end());
        return run(arguments);
    };
    EXPECT_EQ(
        admin({"code", "create", "Winter_Gift", "--crystals", "30", "--keys", "1", "--uses", "10"}).status,
        0);
    EXPECT_NE(admin({"code", "create", "winter_gift"}).status, 0) << "codes are unique, in lower case";
    EXPECT_NE(admin({"code", "create", "nounderscore"}).status, 0)
        << "without \"_\" the game sends a referral";
    EXPECT_NE(admin({"code", "create", "a_b", "--crystals", "x"}).status, 0);
    EXPECT_NE(admin({"code", "create", "bad_gift", "--crystals", "-5"}).status, 0);
    Outcome list = admin({"code", "list"});
    EXPECT_NE(list.out.find("winter_gift\t30\t1\t0\t0\t10"), std::string::npos) << list.out;

    EXPECT_EQ(admin({"config", "set", "config.v", "2.1.0"}).status, 0);
    EXPECT_NE(admin({"config", "set", "config.adc", "many"}).status, 0);
    EXPECT_NE(admin({"config", "set", "no.such", "1"}).status, 0);
    EXPECT_NE(admin({"config", "show"}).out.find("config.v\t2.1.0"), std::string::npos);

    // An account made through the endpoints shows with its ledger.
    {
        auto database = openDatabase("sqlite:" + (dir.path() / "amorelle.db").string());
        ASSERT_TRUE(database.ok()) << database.error();
        ManualServerClock clock(startTime);
        PriceBook prices;
        FixedSocialVerifier social;
        EconomySettingsCache settings(**database, std::chrono::milliseconds(0));
        Endpoints endpoints({**database, clock, prices, social, settings, ""});
        Reply login = endpoints.handle("login9.php", R"({"u_id":"-1","u_gc":"-1"})");
        std::string uid = nlohmann::json::parse(login.body)["u_id"];
        endpoints.handle("referal.php", R"({"u_id":")" + uid + R"(","m":"winter_gift"})");
        Outcome shown = admin({"account", "show", uid});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_NE(shown.out.find("signup"), std::string::npos);
        EXPECT_NE(shown.out.find("30\t1\tcode winter_gift"), std::string::npos) << shown.out;
    }
    EXPECT_NE(admin({"account", "show", "0123456789abcdef0123456789abcdef"}).status, 0);
    EXPECT_NE(admin({"frobnicate"}).status, 0);
}

} // namespace
} // namespace amorelle::gameserver::testing
