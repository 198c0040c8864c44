// The HTTP layer hands the endpoints the connection's address and X-Forwarded-For, which the
// limits count by: checked on a real loopback socket with the account limit set to one.
#include "HttpServer.h"

#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace amorelle::gameserver::testing {
namespace {

// Each case makes two new-account logins from the same loopback client with the limit at one, so
// the second status shows whether both counted against one address: 429 if they did, 200 if not.
struct ForwardedCase {
    const char* name;
    const char* trusted;
    const char* firstForwardedFor;  // empty: no header
    const char* secondForwardedFor; // the second new account's
    int secondStatus;
};

class ForwardedFor : public ::testing::TestWithParam<ForwardedCase> {};

TEST_P(ForwardedFor, CountsTheAddressTheNamedProxyForwards) {
    const ForwardedCase& c = GetParam();
    EndpointHarness harness(Backend::Sqlite);
    harness.setSetting("limit.accounts_per_address_hour", "1");
    harness.setSetting("proxy.trusted", c.trusted);
    HttpOptions options;
    options.port = 0;
    options.plainHttp = true;
    HttpServer server(*harness.endpoints, *harness.database, harness.clock, options);
    // Port 0 leaves the choice to the system and bind() returns the port it picked, so the client
    // can be aimed before run() is under way on its own thread.
    auto bound = server.bind();
    ASSERT_TRUE(bound.ok());
    std::thread running([&] { server.run(); });

    httplib::Client client("127.0.0.1", *bound);
    client.set_read_timeout(10);
    auto login = [&](const char* forwardedFor) {
        httplib::Headers headers;
        if (*forwardedFor) headers.emplace("X-Forwarded-For", forwardedFor);
        auto answer = client.Post(("/Vesperine/" + std::string(wire::fileOf(wire::Endpoint::login))).c_str(),
                                  headers, httplib::Params{{"data", R"({"u_id":"-1","u_gc":"-1"})"}});
        // A login that gets no answer becomes 0, which matches no expected status.
        return answer ? answer->status : 0;
    };
    EXPECT_EQ(login(c.firstForwardedFor), 200);
    EXPECT_EQ(login(c.secondForwardedFor), c.secondStatus);
    // A refused login must leave no row behind: 429 goes with one account, 200 with two.
    EXPECT_EQ(harness.count("SELECT COUNT(*) FROM accounts"), c.secondStatus == 200 ? 2 : 1);
    server.stop();
    running.join();
}

// In the last case the first login forwards the loopback address itself and the second sends no
// header, so it counts by the connection's address. Both are the same address, hence 429.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForwardedFor,
    ::testing::Values(
        ForwardedCase{"NoProxyNamedTheHeaderIsIgnored", "", "203.0.113.1", "203.0.113.2", 429},
        ForwardedCase{"TwoPlayersThroughTheProxy", "127.0.0.1", "203.0.113.1", "203.0.113.2", 200},
        ForwardedCase{"OnePlayerThroughTheProxy", "127.0.0.1", "203.0.113.1", "203.0.113.1", 429},
        ForwardedCase{"ThroughTheProxyAndWithout", "127.0.0.1", "127.0.0.1", "", 429}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle::gameserver::testing
