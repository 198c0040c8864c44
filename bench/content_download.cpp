// Downloading 100 files of 50 KiB from a content server on loopback, into a fresh cache each round,
// beside the curl program fetching the same files in parallel in the same run. The goal is at least
// 80 % of curl's throughput: the "of_curl" counter is our bytes per second over curl's.
#include "platform/CatalogIndex.h"
#include "platform/ContentCatalog.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/Sha256.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace amorelle;
using Clock = std::chrono::steady_clock;

constexpr int fileCount = 100;
constexpr size_t fileSize = 50 * 1024;

// A small HTTP/1.1 server with keep-alive, serving files from memory: enough to measure the client.
class LoopbackServer {
public:
    explicit LoopbackServer(std::map<std::string, std::string> files) : files_(std::move(files)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Without its port the benchmark would time refusals; it stops instead.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0) {
            std::perror("loopback server");
            std::abort();
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (int connection : connections_) ::shutdown(connection, SHUT_RDWR);
        for (auto& worker : workers_) worker.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/content"; }

private:
    void acceptLoop() {
        while (!stopping_) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            int yes = 1;
            ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            std::lock_guard lock(mutex_);
            connections_.push_back(connection);
            workers_.emplace_back([this, connection] { serve(connection); });
        }
    }

    void serve(int connection) {
        std::string pending;
        char buffer[8192];
        for (;;) {
            size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    ::close(connection);
                    return;
                }
                pending.append(buffer, static_cast<size_t>(n));
            }
            const std::string request = pending.substr(0, end);
            pending.erase(0, end + 4);
            const size_t pathStart = request.find(' ') + 1;
            const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            const std::string prefix = "/content/";
            auto found = path.starts_with(prefix) ? files_.find(path.substr(prefix.size())) : files_.end();
            std::string response;
            if (found == files_.end())
                response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            else
                response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(found->second.size()) + "\r\n\r\n" + found->second;
            for (size_t sent = 0; sent < response.size();) {
                const ssize_t n =
                    ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    ::close(connection);
                    return;
                }
                sent += static_cast<size_t>(n);
            }
        }
    }

    std::map<std::string, std::string> files_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<std::thread> workers_;
};

struct Content {
    std::map<std::string, std::string> served;
    std::vector<std::string> hashes;
    uint64_t bytes = 0;

    Content() {
        std::mt19937 random(7);
        CatalogIndex index;
        for (int i = 0; i < fileCount; ++i) {
            std::string bytes(fileSize, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            const std::string hash = sha256Hex(bytes);
            index.files[hash] = bytes.size();
            index.assets.push_back({"file" + std::to_string(i), "text", "", {"all"}, hash, bytes.size()});
            index.dependencies["all"].push_back(hash);
            hashes.push_back(hash);
            this->bytes += bytes.size();
            served[hash] = std::move(bytes);
        }
        served["catalog.json"] = writeCatalogIndex(index);
    }
};

const Content& content() {
    static const Content shared;
    return shared;
}

LoopbackServer& server() {
    static LoopbackServer shared(content().served);
    return shared;
}

// Seconds curl takes for the same files, in parallel over reused connections, into files as we do.
double curlSeconds(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path config = folder / "urls.txt";
    {
        std::ofstream list(config);
        for (const std::string& hash : content().hashes)
            list << "url = \"" << server().address() << "/" << hash << "\"\noutput = \""
                 << (folder / hash).string() << "\"\n";
    }
    const std::string command =
        "curl --silent --fail --parallel --parallel-max 8 --config '" + config.string() + "'";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove_all(folder);
    return status == 0 ? seconds : -1;
}

void BM_DownloadHundredFilesFromLoopback(benchmark::State& state) {
    Log::setEchoToStderr(false);
    const fs::path root =
        fs::temp_directory_path() / ("amorelle-bench-download-" + std::to_string(::getpid()));
    double oursSeconds = 0;
    double curlTotal = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double curl = curlSeconds(root / "curl");
        if (curl < 0) {
            state.SkipWithError("curl could not fetch the files");
            break;
        }
        curlTotal += curl;
        MainThreadQueue queue;
        bool ok = false;
        bool done = false;
        {
            ContentCatalog catalog(queue, server().address(), root / ("cache" + std::to_string(round++)));
            state.ResumeTiming();
            const auto start = Clock::now();
            catalog.downloadDependencies("all", [&](bool complete) {
                ok = complete;
                done = true;
            });
            while (!done) {
                queue.waitForOutstandingWork(std::chrono::milliseconds(1));
                queue.drain();
            }
            oursSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            state.PauseTiming();
        }
        fs::remove_all(root);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content().bytes));
    if (oursSeconds > 0) state.counters["of_curl"] = curlTotal / oursSeconds;
}
BENCHMARK(BM_DownloadHundredFilesFromLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
