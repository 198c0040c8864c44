#pragma once

#include "Certificate.h"
#include "ServerClock.h"
#include "endpoints/Endpoints.h"
#include "storage/Database.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace amorelle::gameserver {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8443; // 0 picks a free port
    bool plainHttp = false;
    CertificateFiles certificate;
    std::optional<std::filesystem::path> contentDir;
    std::optional<std::filesystem::path> webDir; // the built web version, served under "/play/"
    std::filesystem::path accessLog;             // empty: none

    // Threads that wait on sockets, each with a listening socket of its own; a connection belongs
    // to one of them and holds none while it waits.
    int networkThreads = 0; // 0: one per core the process may run on
    // Threads that run requests against the storage, and how many requests may wait for one; a
    // request beyond that is answered 503 at once rather than left to stall.
    int threads = 32;
    int queueLimit = 4096;
    // A request's headers and body, and on a new TLS connection the handshake before them, must
    // arrive within this; a slow client is cut however steadily it sends.
    std::chrono::milliseconds requestDeadline{10'000};
    // How long a kept connection may wait for its next request.
    std::chrono::milliseconds idleTimeout{60'000};
    // Writing an answer must finish within this.
    std::chrono::milliseconds writeTimeout{10'000};
    // Open connections in all and from one client address; a connection over either is closed at
    // once. 0 in total: as many as the process's file limit allows, less a reserve for the storage
    // and the logs. 0 per address: no cap of its own (behind a proxy every player shares its address).
    int maxConnections = 0;
    int maxConnectionsPerAddress = 256;
};

// One line per answered request, gathered by each network thread and written in chunks; never a
// request body or a query, so no identifier or code of a player reaches the file.
class AccessLog {
public:
    explicit AccessLog(const std::filesystem::path& path);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;
    // Whole lines, each ending in a newline.
    void write(std::string_view lines);
    void flush();

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

// "Wed, 23 Dec 2026 04:48:20 GMT", the form the game parses.
std::string httpDate(int64_t unixSeconds);

// The fields of a query string or an application/x-www-form-urlencoded body, decoded; nullopt
// for a malformed escape.
std::optional<std::multimap<std::string, std::string>> parseForm(std::string_view text);

// The game's endpoints under "/Vesperine/", the ad network's callback, a health check and the
// built content under "/content/", over HTTPS or plain HTTP behind a TLS proxy. Event-driven: a
// few threads serve every connection, and the storage's requests run on a pool of their own.
class HttpServer {
public:
    HttpServer(Endpoints& endpoints, Database& database, const ServerClock& clock, HttpOptions options);
    ~HttpServer();

    // Loads the certificate and the content and opens the listening socket; answers the port.
    Result<int> bind();
    // Serves until stop(); requests in flight are answered before it returns.
    void run();
    // From any thread, also before run() has started.
    void stop();

    class Core;

private:
    std::unique_ptr<Core> core_;
};

} // namespace amorelle::gameserver
