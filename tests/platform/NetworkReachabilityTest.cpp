/*
 * Tests how an address is split into the host and port a connection goes to, whether a TCP
 * connection to such an endpoint succeeds, and which reachability answer is current. The address
 * cases form a table run through one parameterized test. The connection test opens a real loopback
 * socket, so it needs no outside network. The last test swaps the shared installed object and
 * resets it at the end, so that later tests find the default again.
 */
#include "platform/NetworkReachability.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace amorelle {
namespace {

struct AddressCase {
    const char* name;
    const char* address;
    // Empty means the address must give no endpoint at all; the port is then not compared.
    std::optional<std::string> host;
    int port = 0;
};

class EndpointOfAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(EndpointOfAddress, NamesTheHostAndPortAConnectionGoesTo) {
    const AddressCase& given = GetParam();
    const std::optional<NetworkEndpoint> endpoint = endpointOf(given.address);
    ASSERT_EQ(endpoint.has_value(), given.host.has_value());
    if (!endpoint) return;
    EXPECT_EQ(endpoint->host, *given.host);
    EXPECT_EQ(endpoint->port, given.port);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, EndpointOfAddress,
    ::testing::Values(AddressCase{"HttpsWithPort", "https://127.0.0.1:8443/Vesperine/", "127.0.0.1", 8443},
                      AddressCase{"HttpsDefault", "https://games.example/api/", "games.example", 443},
                      AddressCase{"HttpDefault", "http://games.example", "games.example", 80},
                      AddressCase{"Ipv6", "https://[::1]:9000/x", "::1", 9000},
                      AddressCase{"UserInfo", "https://user@host.example:1234/", "host.example", 1234},
                      AddressCase{"Folder", "/srv/content", std::nullopt},
                      AddressCase{"NoHost", "https:///path", std::nullopt},
                      AddressCase{"BadPort", "https://host:99999/", std::nullopt},
                      AddressCase{"PortNotANumber", "https://host:80x/", std::nullopt},
                      AddressCase{"UnknownSchemeNoPort", "ftp://host/", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A listening socket on an ephemeral loopback port; closing it leaves a port nothing answers on.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which makes bind pick a free ephemeral port. getsockname then reads
        // back the chosen number, so the test does not depend on some fixed port being free.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { stop(); }
    // Setting fd_ to -1 makes a second call harmless. The destructor calls this again after an
    // explicit stop, and closing the old number twice could hit a descriptor that was opened in
    // between.
    void stop() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(NetworkReachability, AServerThatListensIsReachableAndOneThatStoppedIsNot) {
    Listener server;
    const NetworkEndpoint endpoint{"127.0.0.1", server.port()};
    // The listener never calls accept. The kernel completes the handshake for a listening socket
    // and holds the connection in its backlog, which is enough for connecting to succeed.
    EXPECT_TRUE(canConnect(endpoint, std::chrono::milliseconds(2000)));
    server.stop();
    EXPECT_FALSE(canConnect(endpoint, std::chrono::milliseconds(2000)));
}

TEST(NetworkReachability, WithNothingInstalledTheNetworkCountsAsThere) {
    NetworkReachability::installed.reset();
    EXPECT_TRUE(NetworkReachability::current().isReachable());
    auto scripted = std::make_unique<ScriptedReachability>();
    scripted->reachable = false;
    NetworkReachability::installed.install(std::move(scripted));
    EXPECT_FALSE(NetworkReachability::current().isReachable());
    NetworkReachability::installed.reset();
    EXPECT_TRUE(NetworkReachability::current().isReachable());
}

} // namespace
} // namespace amorelle
