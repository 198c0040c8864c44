/*
 * Finds out whether a server accepts TCP connections and keeps the latest answer for callers.
 * endpointOf splits an address into host and port, canConnect resolves the host and tries its
 * addresses in turn, and ServerReachability repeats that on its own thread. The result passes
 * through the atomic reachable_, while mutex_ and wake_ serve only to stop the thread. With
 * nothing installed, current falls back to AlwaysReachable.
 */
#include "platform/NetworkReachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace amorelle {
namespace {

class AlwaysReachable final : public NetworkReachability {
public:
    bool isReachable() const override { return true; }
};

bool connectsTo(const addrinfo& address, std::chrono::milliseconds timeout) {
    const int socketFd =
        socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (socketFd < 0) return false;
    // The socket is non-blocking, so a connection still being set up gives EINPROGRESS, and poll
    // bounds the wait for it.
    bool connected = connect(socketFd, address.ai_addr, address.ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{socketFd, POLLOUT, 0};
        if (poll(&waiting, 1, static_cast<int>(timeout.count())) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            // A failed connection also ends the poll; SO_ERROR tells it from an opened one.
            connected = getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    close(socketFd);
    return connected;
}

} // namespace

NetworkReachability& NetworkReachability::current() {
    if (!installed) installed.install(std::make_unique<AlwaysReachable>());
    return *installed;
}

std::optional<NetworkEndpoint> endpointOf(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    const std::string schemeName = address.substr(0, scheme);
    std::string rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    NetworkEndpoint endpoint;
    // Other schemes start at 0, which the last check refuses unless the address gives a port.
    endpoint.port = schemeName == "https" ? 443 : schemeName == "http" ? 80 : 0;
    std::string portText;
    if (rest.starts_with("[")) {
        const size_t close = rest.find(']');
        if (close == std::string::npos) return std::nullopt;
        endpoint.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') portText = rest.substr(close + 2);
    } else {
        const size_t colon = rest.find(':');
        endpoint.host = rest.substr(0, colon);
        if (colon != std::string::npos) portText = rest.substr(colon + 1);
    }
    if (!portText.empty()) {
        int port = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc{} || end != portText.data() + portText.size()) return std::nullopt;
        endpoint.port = port;
    }
    if (endpoint.host.empty() || endpoint.port <= 0 || endpoint.port > 65535) return std::nullopt;
    return endpoint;
}

bool canConnect(const NetworkEndpoint& endpoint, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found) != 0)
        return false;
    bool connected = false;
    // The timeout applies to each address separately and does not cover the name look-up.
    for (const addrinfo* at = found; at && !connected; at = at->ai_next) connected = connectsTo(*at, timeout);
    freeaddrinfo(found);
    return connected;
}

// thread_ is declared last in the class, so the members watch uses exist before it starts.
ServerReachability::ServerReachability(NetworkEndpoint endpoint)
    : endpoint_(std::move(endpoint)), thread_([this] { watch(); }) {}

ServerReachability::~ServerReachability() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // An attempt in progress is not interrupted, so this may wait for it to end.
    thread_.join();
}

void ServerReachability::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Released during the attempt so that the destructor can set stopping_ meanwhile; wait_for
        // checks it before sleeping.
        lock.unlock();
        reachable_ = canConnect(endpoint_, attemptTimeout);
        lock.lock();
        wake_.wait_for(lock, attemptInterval, [this] { return stopping_; });
    }
}

} // namespace amorelle
