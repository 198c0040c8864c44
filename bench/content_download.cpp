// Downloading content into a fresh cache each round from the game's own server (amorelle-server
// --content) and from Debian's nginx serving the same folder, beside the curl program fetching the
// same files from the same server in the same run, as many at a time as the game's client does.
// Two sets: the demo novels as the content tool builds them, and 52 MB of files of 512 KiB that do
// not compress (pictures and sounds at their size).
// Goals: the client at least 0.8 of curl's speed from amorelle-server and 0.9 from nginx ("of_curl"
// is curl's transfer time over ours). Curl's time is its transfer time alone: its run's wall time less
// what curl spends on starting and stopping, which is a one-file run's wall time less that file's
// transfer time as curl's --write-out gives it.
// And a start: opening the catalogue and preparing the menu's "startList" against a warm cache, from
// amorelle-server against from the built folder itself; goal at most 10 ms more from the server.
#include "DemoContent.h"
#include "platform/CatalogIndex.h"
#include "platform/ContentCatalog.h"
#include "platform/FileIO.h"
#include "platform/HttpContentSource.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/Sha256.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace amorelle;
using Clock = std::chrono::steady_clock;

// Every file of the folder's index is wanted under this key, added to the index beside what it holds.
constexpr const char* everything = "bench_everything";

fs::path benchFolder(const std::string& name) {
    return fs::temp_directory_path() / ("amorelle-bench-download-" + name + "-" + std::to_string(::getpid()));
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A folder of content files with its catalog.json, and every file listed under one key.
class ServedSet {
public:
    ServedSet(fs::path folder, CatalogIndex index) : folder_(std::move(folder)) {
        index.dependencies[everything].clear();
        for (const auto& [file, size] : index.files) {
            index.dependencies[everything].push_back(file);
            files_.push_back(file);
            bytes_ += size;
        }
        if (!writeFileAtomically(folder_ / "catalog.json", writeCatalogIndex(index)))
            throw std::runtime_error("cannot write the bench catalogue");
    }
    const fs::path& folder() const { return folder_; }
    const std::vector<std::string>& files() const { return files_; }
    uint64_t bytes() const { return bytes_; }

private:
    fs::path folder_;
    std::vector<std::string> files_;
    uint64_t bytes_ = 0;
};

// The demo novels as built, in a folder of the benchmark's own.
class DemoSet {
public:
    DemoSet()
        : set_(demo_.built(),
               parseCatalogIndex(readWholeFile(demo_.built() / "catalog.json").value()).value()) {}
    const ServedSet& served() const { return set_; }

private:
    bench::DemoEpisode demo_;
    ServedSet set_;
};

class LargeSet {
public:
    static constexpr int fileCount = 100;
    static constexpr size_t fileSize = 512 * 1024;

    LargeSet() : root_(benchFolder("large")), set_(root_, build(root_)) {}
    ~LargeSet() { fs::remove_all(root_); }
    const ServedSet& served() const { return set_; }

private:
    static CatalogIndex build(const fs::path& root) {
        fs::create_directories(root);
        std::mt19937 random(7);
        CatalogIndex index;
        for (int i = 0; i < fileCount; ++i) {
            std::string bytes(fileSize, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            const std::string hash = sha256Hex(bytes);
            index.files[hash] = bytes.size();
            index.assets.push_back({"file" + std::to_string(i), "text", "", {}, hash, bytes.size()});
            if (!writeFileAtomically(root / hash, bytes))
                throw std::runtime_error("cannot write a bench file");
        }
        return index;
    }
    fs::path root_;
    ServedSet set_;
};

// A program of the benchmark's, stopped with SIGTERM when it goes.
class Child {
public:
    // Starts the program with its standard output on a pipe when asked for.
    Child(std::vector<std::string> arguments, bool readOutput) {
        int channel[2] = {-1, -1};
        if (readOutput && ::pipe(channel) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            if (readOutput) {
                ::dup2(channel[1], STDOUT_FILENO);
                ::close(channel[0]);
                ::close(channel[1]);
            }
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        if (readOutput) {
            ::close(channel[1]);
            output_ = ::fdopen(channel[0], "r");
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_) std::fclose(output_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    std::optional<std::string> line() {
        char buffer[512];
        if (!output_ || !std::fgets(buffer, sizeof buffer, output_)) return std::nullopt;
        return std::string(buffer);
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

bool answers(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// A content server on loopback serving one set's folder under /content.
class Server {
public:
    virtual ~Server() = default;
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/content"; }

protected:
    int port_ = 0;
};

class AmorelleServer : public Server {
public:
    explicit AmorelleServer(const fs::path& content)
        : data_(benchFolder("server-data")),
          child_({AMORELLE_SERVER_BINARY, "--plain-http", "--listen", "127.0.0.1:0", "--data-dir",
                  data_.string(), "--content", content.string()},
                 true) {
        // The server names its address once it listens.
        while (std::optional<std::string> line = child_.line()) {
            const size_t at = line->find("http://127.0.0.1:");
            if (at == std::string::npos) continue;
            port_ = std::stoi(line->substr(at + 17));
            return;
        }
        throw std::runtime_error("amorelle-server did not start");
    }
    ~AmorelleServer() override { fs::remove_all(data_); }

private:
    fs::path data_;
    Child child_;
};

// nginx as bench/gameserver_load.sh runs it: keep-alive, an access log, Debian's defaults otherwise.
class Nginx : public Server {
public:
    explicit Nginx(const fs::path& content) : work_(benchFolder("nginx")) {
        fs::create_directories(work_);
        port_ = freePort();
        std::ofstream(work_ / "nginx.conf")
            << "worker_processes 4;\ndaemon off;\npid " << (work_ / "nginx.pid").string() << ";\nerror_log "
            << (work_ / "error.log").string() << ";\nevents { worker_connections 1024; }\nhttp {\n"
            << "    access_log " << (work_ / "access.log").string() << " combined buffer=64k;\n"
            << "    keepalive_requests 1000000;\n    client_body_temp_path " << (work_ / "body").string()
            << ";\n    server {\n        listen 127.0.0.1:" << port_
            << ";\n        location /content/ { alias " << content.string() << "/; }\n    }\n}\n";
        child_ = std::make_unique<Child>(std::vector<std::string>{"nginx", "-p", work_.string(), "-c",
                                                                  (work_ / "nginx.conf").string(), "-e",
                                                                  (work_ / "error.log").string()},
                                         false);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!answers(port_))
            if (Clock::now() > deadline)
                throw std::runtime_error("nginx did not start");
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Nginx() override {
        child_.reset();
        fs::remove_all(work_);
    }

private:
    fs::path work_;
    std::unique_ptr<Child> child_;
};

// The wall time of a shell command, or none when it fails.
std::optional<double> timed(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return secondsSince(start);
}

// curl's transfer time for every file of the set (and the index, as the client fetches it too), as
// many at a time as the client, accepting compressed answers as the client does.
std::optional<double> curlTransferSeconds(const Server& server, const ServedSet& set,
                                          const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path config = folder / "urls.txt";
    {
        std::ofstream list(config);
        list << "url = \"" << server.address() << "/catalog.json\"\noutput = \""
             << (folder / "catalog.json").string() << "\"\n";
        for (const std::string& file : set.files())
            list << "url = \"" << server.address() << "/" << file << "\"\noutput = \""
                 << (folder / file).string() << "\"\n";
    }
    const std::string curl = "curl --silent --fail --compressed ";
    // What curl costs beyond its transfers: one file's run less that file's own time.
    const fs::path oneTime = folder / "one.txt";
    const std::optional<double> oneRun =
        timed(curl + "--output /dev/null --write-out '%{time_total}' '" + server.address() +
              "/catalog.json' > '" + oneTime.string() + "'");
    const std::optional<double> allRun =
        timed(curl + "--parallel --parallel-max " + std::to_string(HttpContentSource::parallelTransfers) +
              " --config '" + config.string() + "'");
    std::optional<double> transfer;
    if (oneRun && allRun) {
        if (Result<std::string> written = readWholeFile(oneTime); written && !written->empty())
            transfer = *allRun - (*oneRun - std::stod(*written));
    }
    fs::remove_all(folder);
    return transfer;
}

// The client's time for the same files into a fresh cache, from opening the catalogue to the answer.
std::optional<double> clientSeconds(const Server& server, const fs::path& cache) {
    MainThreadQueue queue;
    bool ok = false, done = false;
    double seconds = 0;
    {
        const auto start = Clock::now();
        ContentCatalog catalog(queue, server.address(), cache);
        catalog.downloadDependencies(everything, [&](bool complete) {
            ok = complete;
            done = true;
        });
        while (!done) {
            queue.waitForOutstandingWork(std::chrono::milliseconds(1));
            queue.drain();
        }
        seconds = secondsSince(start);
    }
    fs::remove_all(cache);
    if (!ok) return std::nullopt;
    return seconds;
}

const DemoSet& demoSet() {
    static const DemoSet shared;
    return shared;
}
const LargeSet& largeSet() {
    static const LargeSet shared;
    return shared;
}

template <typename Kind> const Server& serverFor(const ServedSet& set) {
    static std::vector<std::pair<const ServedSet*, std::unique_ptr<Kind>>> running;
    for (const auto& [served, server] : running)
        if (served == &set) return *server;
    running.emplace_back(&set, std::make_unique<Kind>(set.folder()));
    return *running.back().second;
}

template <typename Kind> void download(benchmark::State& state, const ServedSet& set, double goal) {
    Log::setEchoToStderr(false);
    const Server& server = serverFor<Kind>(set);
    const fs::path root = benchFolder("rounds");
    std::vector<double> ours, curls;
    for (auto _ : state) {
        const std::optional<double> curl = curlTransferSeconds(server, set, root / "curl");
        const std::optional<double> client = clientSeconds(server, root / "cache");
        if (!curl || !client) {
            state.SkipWithError(curl ? "the client's download failed" : "curl could not fetch the files");
            break;
        }
        curls.push_back(*curl);
        ours.push_back(*client);
        state.SetIterationTime(*client);
    }
    fs::remove_all(root);
    if (ours.empty()) return;
    std::sort(ours.begin(), ours.end());
    std::sort(curls.begin(), curls.end());
    const double ourMedian = ours[ours.size() / 2], curlMedian = curls[curls.size() / 2];
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.bytes()));
    state.counters["ours_median_ms"] = ourMedian * 1e3;
    state.counters["curl_median_ms"] = curlMedian * 1e3;
    state.counters["of_curl"] = curlMedian / ourMedian;
    state.counters["goal_of_curl"] = goal;
}

void BM_DemoFromAmorelleServer(benchmark::State& state) {
    download<AmorelleServer>(state, demoSet().served(), 0.8);
}
void BM_LargeFromAmorelleServer(benchmark::State& state) {
    download<AmorelleServer>(state, largeSet().served(), 0.8);
}
void BM_DemoFromNginx(benchmark::State& state) {
    download<Nginx>(state, demoSet().served(), 0.9);
}
void BM_LargeFromNginx(benchmark::State& state) {
    download<Nginx>(state, largeSet().served(), 0.9);
}

// Opening the catalogue at a location and preparing the menu's content with everything cached.
std::optional<double> startSeconds(const std::string& location, const fs::path& cache) {
    MainThreadQueue queue;
    bool ok = false, done = false;
    const auto start = Clock::now();
    {
        ContentCatalog catalog(queue, location, cache);
        catalog.downloadDependencies("startList", [&](bool complete) {
            ok = complete;
            done = true;
        });
        while (!done) {
            queue.waitForOutstandingWork(std::chrono::milliseconds(1));
            queue.drain();
        }
    }
    if (!ok) return std::nullopt;
    return secondsSince(start);
}

void BM_StartFromServerAgainstFolder(benchmark::State& state) {
    Log::setEchoToStderr(false);
    const ServedSet& set = demoSet().served();
    const Server& server = serverFor<AmorelleServer>(set);
    const fs::path serverCache = benchFolder("start-server"), folderCache = benchFolder("start-folder");
    // The first start of each fills its cache.
    if (!startSeconds(server.address(), serverCache) || !startSeconds(set.folder().string(), folderCache)) {
        state.SkipWithError("the menu's content could not be prepared");
        return;
    }
    std::vector<double> fromServer, fromFolder;
    for (auto _ : state) {
        const std::optional<double> served = startSeconds(server.address(), serverCache);
        const std::optional<double> local = startSeconds(set.folder().string(), folderCache);
        if (!served || !local) {
            state.SkipWithError("the menu's content could not be prepared");
            break;
        }
        fromServer.push_back(*served);
        fromFolder.push_back(*local);
        state.SetIterationTime(*served);
    }
    fs::remove_all(serverCache);
    fs::remove_all(folderCache);
    if (fromServer.empty()) return;
    std::sort(fromServer.begin(), fromServer.end());
    std::sort(fromFolder.begin(), fromFolder.end());
    const double served = fromServer[fromServer.size() / 2], local = fromFolder[fromFolder.size() / 2];
    state.counters["server_median_ms"] = served * 1e3;
    state.counters["folder_median_ms"] = local * 1e3;
    state.counters["more_from_server_ms"] = (served - local) * 1e3;
    state.counters["goal_more_ms"] = 10;
}

BENCHMARK(BM_DemoFromAmorelleServer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_LargeFromAmorelleServer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_DemoFromNginx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_LargeFromNginx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_StartFromServerAgainstFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
