// Downloading one 256 MiB content file from a server on loopback into a fresh cache, measuring how
// far the process's peak memory rises. The server sends the file from disc (sendfile), so the rise is
// the game's own. The floor: the peak rises by at most a sixteenth of the file ("peak_rise_MiB" beside
// "floor_MiB"), where holding the answer whole would raise it by the file's size or more.
#include "platform/CatalogIndex.h"
#include "platform/ContentCatalog.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/Sha256.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace amorelle;

constexpr uint64_t fileSize = 256ull << 20;

// The process's peak resident memory since the last reset (VmHWM), so every round measures its own.
double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Answers every request on a connection with one file from disc, keeping none of it in memory.
class DiscServer {
public:
    DiscServer(fs::path folder) : folder_(std::move(folder)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Without its port the benchmark would time refusals; it stops instead.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0) {
            std::perror("loopback server");
            std::abort();
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~DiscServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/content"; }

private:
    void acceptLoop() {
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            serve(connection);
            ::close(connection);
        }
    }
    void serve(int connection) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                pending.append(buffer, static_cast<size_t>(n));
            }
            const std::string request = pending.substr(0, end);
            pending.erase(0, end + 4);
            const size_t from = request.find("/content/") + 9;
            const fs::path path = folder_ / request.substr(from, request.find(' ', from) - from);
            const int file = ::open(path.c_str(), O_RDONLY);
            if (file < 0) return;
            const auto size = static_cast<size_t>(fs::file_size(path));
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
            ::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
            off_t offset = 0;
            while (static_cast<size_t>(offset) < size)
                if (::sendfile(connection, file, &offset, size - static_cast<size_t>(offset)) <= 0) break;
            ::close(file);
        }
    }

    fs::path folder_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
};

// The file and its index, written once into the served folder.
std::string publish(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path staging = folder / "staging";
    Sha256 digest;
    {
        std::ofstream out(staging, std::ios::binary);
        std::mt19937 random(7);
        std::string chunk(1 << 20, '\0');
        for (uint64_t written = 0; written < fileSize; written += chunk.size()) {
            for (char& c : chunk) c = static_cast<char>(random());
            digest.update(chunk);
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    std::string hash = digest.finishHex();
    fs::rename(staging, folder / hash);
    CatalogIndex index;
    index.files[hash] = fileSize;
    index.assets.push_back({"big", "text", "", {"big"}, hash, fileSize});
    index.dependencies["big"] = {hash};
    std::ofstream(folder / "catalog.json") << writeCatalogIndex(index);
    return hash;
}

// Written once for every round, and gone when the program ends.
struct ServedFolder {
    ServedFolder() { publish(root / "served"); }
    ~ServedFolder() { fs::remove_all(root); }
    fs::path root = fs::temp_directory_path() / ("amorelle-bench-memory-" + std::to_string(::getpid()));
};

const fs::path& servedFolder() {
    static const ServedFolder folder;
    return folder.root;
}

void BM_DownloadOneLargeFileHoldsLittleOfItInMemory(benchmark::State& state) {
    Log::setEchoToStderr(false);
    const fs::path& root = servedFolder();
    DiscServer server(root / "served");
    double rise = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = peakMiB();
        MainThreadQueue queue;
        std::atomic<bool> done{false};
        bool ok = false;
        {
            ContentCatalog catalog(queue, server.address(), root / "cache");
            catalog.downloadDependencies("big", [&](bool succeeded) {
                ok = succeeded;
                done = true;
            });
            while (!done) {
                queue.drain();
                queue.waitForOutstandingWork(std::chrono::milliseconds(5));
            }
        }
        rise = peakMiB() - before;
        fs::remove_all(root / "cache");
        if (!ok) state.SkipWithError("the download failed");
    }
    state.counters["peak_rise_MiB"] = rise;
    state.counters["floor_MiB"] = static_cast<double>(fileSize >> 20) / 16;
    state.counters["file_MiB"] = static_cast<double>(fileSize >> 20);
}

BENCHMARK(BM_DownloadOneLargeFileHoldsLittleOfItInMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
