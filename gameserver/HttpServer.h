#pragma once

#include "Certificate.h"
#include "ServerClock.h"
#include "endpoints/Endpoints.h"
#include "storage/Database.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace amorelle::gameserver {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8443; // 0 picks a free port
    bool plainHttp = false;
    CertificateFiles certificate;
    std::optional<std::filesystem::path> contentDir;
    std::optional<std::filesystem::path> webDir; // the built web version, served under "/play/"
    int threads = 512; // one per open connection: keep-alive holds a thread for the connection's life
    std::filesystem::path accessLog; // empty: none
};

// One line per answered request, buffered; never a request body, so no identifier or code of a
// player reaches the file.
class AccessLog {
public:
    explicit AccessLog(const std::filesystem::path& path);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;
    void write(const std::string& line);
    void flush();

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

// "Wed, 23 Dec 2026 04:48:20 GMT", the form the game parses.
std::string httpDate(int64_t unixSeconds);

// The game's endpoints under "/Vesperine/", the ad network's callback, a health check and the
// built content under "/content/", over HTTPS or plain HTTP behind a TLS proxy.
class HttpServer {
public:
    HttpServer(Endpoints& endpoints, Database& database, const ServerClock& clock, HttpOptions options);
    ~HttpServer();

    // Opens the listening socket; answers the port.
    Result<int> bind();
    // Serves until stop(); requests in flight are answered before it returns.
    void run();
    // From any thread, also before run() has started listening.
    void stop();

private:
    void routes();
    Endpoints& endpoints_;
    Database& database_;
    const ServerClock& clock_;
    HttpOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::function<void()> widenBacklog_;
    std::unique_ptr<AccessLog> accessLog_;
    std::atomic<bool> runEntered_{false};
    std::atomic<bool> runReturned_{false};
    std::atomic<bool> stopRequested_{false};
};

} // namespace amorelle::gameserver
