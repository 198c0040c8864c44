#pragma once

#include "platform/Global.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace amorelle {

// Whether the network the game needs can be reached now, as the device tells it. The played game
// installs a watch on its game server; until then (tests, runs with no server) the network counts as
// there. Asking never waits: the answer is the last one the watch found.
class NetworkReachability {
public:
    virtual ~NetworkReachability() = default;

    // The run's service: installed.install(...) hands it over for the rest of the run, and
    // installed.reset() goes back to "always reachable".
    static constexpr Global<NetworkReachability> installed{};
    static NetworkReachability& current();

    virtual bool isReachable() const = 0;
};

// Set by hand: the tests' stand-in for a network that goes and comes back.
class ScriptedReachability final : public NetworkReachability {
public:
    bool isReachable() const override { return reachable; }
    bool reachable = true;
};

// The host and port a web address connects to ("https://host:8443/path" is host, 8443); nothing when
// the address names no host.
struct NetworkEndpoint {
    std::string host;
    int port = 0;
};
std::optional<NetworkEndpoint> endpointOf(const std::string& address);
// Whether a TCP connection to the endpoint opens within the time; the connection is closed at once.
bool canConnect(const NetworkEndpoint& endpoint, std::chrono::milliseconds timeout);

// Watches the game server on a thread of its own: one connection attempt every few seconds. Until the
// first attempt has answered, the server counts as reachable, so a slow first look holds nothing up.
class ServerReachability final : public NetworkReachability {
public:
    static constexpr std::chrono::milliseconds attemptTimeout{3000};
    static constexpr std::chrono::milliseconds attemptInterval{2000};

    explicit ServerReachability(NetworkEndpoint endpoint);
    ~ServerReachability() override;
    ServerReachability(const ServerReachability&) = delete;
    ServerReachability& operator=(const ServerReachability&) = delete;

    bool isReachable() const override { return reachable_.load(); }

private:
    void watch();

    NetworkEndpoint endpoint_;
    std::atomic<bool> reachable_{true};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace amorelle
