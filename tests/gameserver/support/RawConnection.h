#pragma once

#include "server/wire/WireEndpoints.h"

#include <optional>
#include <string>

namespace amorelle::gameserver::testing {

// One TCP connection to a loopback server, written and read byte by byte as a test needs: half a
// request, a request from another loopback address, or a wait for the server to hang up.
class RawConnection {
public:
    // From sourceAddress (any 127.x.y.z) to 127.0.0.1:port; connected() tells whether it worked.
    explicit RawConnection(int port, const char* sourceAddress = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    int localPort() const;
    bool send(const std::string& bytes);
    // One whole answer (head and a Content-Length body), or nullopt when the server closes first
    // or nothing arrives within the time.
    std::optional<std::string> readAnswer(int timeoutMs);
    // True when the server closes the connection (or resets it) within the time, with nothing sent.
    bool closedByServer(int timeoutMs);

private:
    int socket_ = -1;
    bool connected_ = false;
    std::string pending_;
};

// A form post of the field "data" in HTTP/1.1, kept alive.
std::string formPost(wire::Endpoint endpoint, const std::string& data);
// The status of an answer's first line, or 0.
int statusOf(const std::string& answer);

} // namespace amorelle::gameserver::testing
