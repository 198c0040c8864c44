// The deployment of docs/deploy.md, whole: Debian's nginx as the TLS proxy with the pinned
// certificate, in front of two amorelle-server processes on one PostgreSQL. The game's own client
// code logs in and downloads its content through the proxy, and concurrent spends of one
// account's keys, split across both processes, spend exactly the keys it has.
#include "gameserver/support/PostgresCluster.h"
#include "server/wire/WireEndpoints.h"
#include "platform/CurlGlobal.h"
#include "platform/FileIO.h"
#include "platform/HttpContentSource.h"
#include "server/PinnedKeyCertificateCheck.h"
#include "server/SocialManager.h"
#include "support/ClientSide.h"
#include "support/GameServerProcess.h"
#include "support/LogCapture.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace amorelle {
namespace {

using nlohmann::json;
using testing::GameServerProcess;
using testing::runProgram;

const std::filesystem::path nginxBinary = "/usr/sbin/nginx";
const std::filesystem::path content = std::filesystem::path(AMORELLE_FIXTURES_DIR) / "gameserver/content";

// A loopback port free at this moment, for nginx, which cannot report a port the system picked.
int freeLoopbackPort() {
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(sock);
    return port;
}

// "http://127.0.0.1:PORT/Vesperine/" -> "127.0.0.1:PORT"
std::string hostAndPort(const std::string& baseAddress) {
    std::string rest = baseAddress.substr(baseAddress.find("//") + 2);
    return rest.substr(0, rest.find('/'));
}

// nginx with a configuration of its own in a folder of its own, in the foreground as a child of
// the test (never a daemon), stopped with the test.
class NginxProxy {
public:
    NginxProxy(const std::filesystem::path& folder, const std::filesystem::path& certificateDir,
               const std::vector<std::string>& upstreams) {
        for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) start(folder, certificateDir, upstreams);
        if (pid_ < 0) throw std::runtime_error("nginx did not start, see " + (folder / "error.log").string());
    }
    ~NginxProxy() {
        if (pid_ <= 0) return;
        kill(pid_, SIGQUIT); // finishes the requests it holds, then ends
        int status = 0;
        for (int i = 0; i < 1000 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    std::string address() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void start(const std::filesystem::path& folder, const std::filesystem::path& certificateDir,
               const std::vector<std::string>& upstreams) {
        port_ = freeLoopbackPort();
        std::string servers;
        for (const std::string& upstream : upstreams) servers += "    server " + upstream + ";\n";
        const std::string dir = folder.string();
        std::ofstream(folder / "nginx.conf")
            << "daemon off;\n"
            << "worker_processes 2;\n"
            << "pid " << dir << "/nginx.pid;\n"
            << "error_log " << dir << "/error.log warn;\n"
            << "events { worker_connections 1024; }\n"
            << "http {\n"
            << "  log_format upstream '$request_uri $status $upstream_addr';\n"
            << "  access_log " << dir << "/access.log upstream;\n"
            << "  client_body_temp_path " << dir << "/body;\n"
            << "  proxy_temp_path " << dir << "/proxy;\n"
            << "  fastcgi_temp_path " << dir << "/fastcgi;\n"
            << "  uwsgi_temp_path " << dir << "/uwsgi;\n"
            << "  scgi_temp_path " << dir << "/scgi;\n"
            << "  upstream game {\n"
            << servers << "    keepalive 32;\n  }\n"
            << "  server {\n"
            << "    listen 127.0.0.1:" << port_ << " ssl;\n"
            << "    ssl_certificate " << (certificateDir / "server-cert.pem").string() << ";\n"
            << "    ssl_certificate_key " << (certificateDir / "server-key.pem").string() << ";\n"
            << "    ssl_protocols TLSv1.2 TLSv1.3;\n"
            << "    location / {\n"
            << "      proxy_pass http://game;\n"
            << "      proxy_http_version 1.1;\n"
            << "      proxy_set_header Connection \"\";\n"
            << "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
            << "      proxy_buffering off;\n"
            << "    }\n"
            << "  }\n"
            << "}\n";
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // nginx then stops its workers too
            execl(nginxBinary.c_str(), nginxBinary.c_str(), "-p", dir.c_str(), "-e",
                  (dir + "/error.log").c_str(), "-c", (dir + "/nginx.conf").c_str(), nullptr);
            _exit(127);
        }
        if (pid < 0) return;
        // Up once it answers on its port; gone when the port was taken meanwhile.
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return;
            int sock = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            const bool up = connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(sock);
            if (up) {
                pid_ = pid;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

// One form post with its own connection, from any thread. The load here is not the game's, so
// it skips the pin; the game's own requests above check it.
long post(const std::string& url, const std::string& data) {
    CURL* curl = curl_easy_init();
    char* escaped = curl_easy_escape(curl, data.c_str(), static_cast<int>(data.size()));
    const std::string form = std::string("data=") + escaped;
    curl_free(escaped);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

// The proxy's and the certificate's folder, removed afterwards.
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "amorelle-deploy-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder");
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

size_t linesWith(const std::filesystem::path& file, const std::string& text) {
    std::ifstream in(file);
    size_t count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

TEST(Deployment, TwoServersOnOnePostgresBehindNginx) {
    if (!std::filesystem::exists(nginxBinary))
        GTEST_FAIL() << "nginx is not installed (scripts/install-deps)";
    testing::LogCapture log;
    Folder folder;
    const std::filesystem::path& root = folder.path;
    const std::string binary = AMORELLE_SERVER_BINARY;
    const std::string database = gameserver::testing::PostgresCluster::shared().freshDatabase();

    // The certificate made once with init; the proxy presents it, the game pins its key.
    std::filesystem::create_directories(root / "tls");
    auto key = runProgram({binary, "init", "--data-dir", (root / "tls").string()});
    ASSERT_TRUE(key) << "amorelle-server init failed";
    const std::string pinnedKey = key->substr(0, key->find('\n'));
    auto admin = [&](std::vector<std::string> words) {
        std::vector<std::string> arguments = {binary, "admin", "--data-dir", (root / "tls").string(),
                                              "--db", database};
        arguments.insert(arguments.end(), words.begin(), words.end());
        return runProgram(arguments);
    };
    // The proxy is named, so that the servers count players by the address it forwards.
    ASSERT_TRUE(admin({"config", "set", "proxy.trusted", "127.0.0.1"}));
    // 200 spends at once from one account is what the per-second limit of the paying endpoints
    // refuses; here the storage's exactness is the point.
    ASSERT_TRUE(admin({"config", "set", "limit.paying_per_second", "0"}));

    GameServerProcess first(GameServerProcess::Options{content, database, true});
    GameServerProcess second(GameServerProcess::Options{content, database, true});
    std::filesystem::create_directories(root / "nginx");
    NginxProxy proxy(root / "nginx", root / "tls",
                     {hostAndPort(first.baseAddress()), hostAndPort(second.baseAddress())});
    const std::string gameAddress = proxy.address() + "Vesperine/";

    // The game logs in through the proxy, pinning the proxy's certificate.
    testing::ClientSide client;
    CurlHttpClient http{client.engine.mainThread()};
    SocialManager& social = client.startRun(http, ServerSettings{gameAddress, pinnedKey});
    auto login = client.await([&](ServerResponse done) { social.loginWithCompletion(std::move(done)); });
    ASSERT_TRUE(login && *login) << "the game's log-in through nginx failed";
    const std::string uid = **login;
    EXPECT_EQ(uid.size(), 32u);
    EXPECT_EQ(social.keysCount(), 2);

    // And downloads its content through it, trusted by the same pin.
    const std::string contentAddress = proxy.address() + "content/";
    HttpContentSource source(contentAddress, contentCertificateCheck(contentAddress, gameAddress, pinnedKey));
    const Result<std::string> index = source.fetchIndex();
    ASSERT_TRUE(index) << index.error();
    EXPECT_EQ(*index, readWholeFile(content / "catalog.json").value());
    std::vector<ContentSource::Wanted> wanted;
    const json catalog = json::parse(*index);
    for (const auto& [file, size] : catalog["files"].items()) wanted.push_back({file, size.get<uint64_t>()});
    // Each file's bytes gathered in memory, as a sink of the catalogue would take them.
    struct Collected final : ContentSource::Sink {
        explicit Collected(std::string& bytes) : bytes_(bytes) {}
        Result<void> write(std::string_view bytes) override {
            bytes_.append(bytes);
            return {};
        }
        std::string& bytes_;
    };
    std::map<std::string, std::string> arrived;
    std::atomic<bool> stop{false};
    source.fetchFiles(
        wanted,
        [&](const ContentSource::Wanted& file) -> Result<std::unique_ptr<ContentSource::Sink>> {
            return std::unique_ptr<ContentSource::Sink>(std::make_unique<Collected>(arrived[file.file]));
        },
        [&](const ContentSource::Wanted& file, std::unique_ptr<ContentSource::Sink>, Result<void> done) {
            if (!done) arrived[file.file] = "failed: " + done.error();
        },
        [](uint64_t) {}, stop);
    ASSERT_EQ(arrived.size(), wanted.size());
    for (const auto& [file, bytes] : arrived) EXPECT_EQ(bytes, readWholeFile(content / file).value()) << file;

    // The account gets its keys from an operator's code, typed through the proxy.
    constexpr int keys = 150;
    constexpr int spends = 200;
    ASSERT_TRUE(admin({"code", "create", "deploy_keys", "--keys", std::to_string(keys - 2), "--uses", "1"}));
    initialiseCurlOnce();
    ASSERT_EQ(post(gameAddress + std::string(wire::fileOf(wire::Endpoint::referral)),
                   json{{wire::key::uid, uid}, {"m", "deploy_keys"}}.dump()),
              200);

    std::atomic<int> spent{0}, refused{0}, other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < spends; ++i)
        threads.emplace_back([&] {
            long status = post(gameAddress + std::string(wire::fileOf(wire::Endpoint::spendKey)),
                               json{{wire::key::uid, uid}}.dump());
            (status == 200 ? spent : status == 409 ? refused : other)++;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(spent.load(), keys);
    EXPECT_EQ(refused.load(), spends - keys);
    EXPECT_EQ(other.load(), 0);

    // Both processes took spends, and the account's balance and ledger agree on every one.
    const std::filesystem::path proxyLog = root / "nginx/access.log";
    EXPECT_GT(linesWith(proxyLog, "spKey.php 200 " + hostAndPort(first.baseAddress())), 0u);
    EXPECT_GT(linesWith(proxyLog, "spKey.php 200 " + hostAndPort(second.baseAddress())), 0u);
    auto shown = admin({"account", "show", uid});
    ASSERT_TRUE(shown);
    const std::string record = shown->substr(0, shown->find("ledger:"));
    EXPECT_EQ(json::parse(record)["k"], 0);
    size_t spentInLedger = 0;
    for (size_t at = shown->find("\t0\t-1\tkey spent"); at != std::string::npos;
         at = shown->find("\t0\t-1\tkey spent", at + 1))
        ++spentInLedger;
    EXPECT_EQ(spentInLedger, static_cast<size_t>(keys));
}

} // namespace
} // namespace amorelle
