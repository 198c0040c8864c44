// The server on real loopback sockets: form posts, the Date header, TLS with the pinned key,
// the content folder, size limits and a graceful stop.
#include "HttpServer.h"

#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <future>
#include <regex>
#include <thread>
#include <unistd.h>

namespace amorelle::gameserver::testing {
namespace {

using nlohmann::json;
const std::filesystem::path content = std::filesystem::path(AMORELLE_FIXTURES_DIR) / "gameserver/content";

// Holds every transaction at its start while closed, so a test can keep a request in flight.
class GatedDatabase final : public Database {
public:
    explicit GatedDatabase(Database& inner) : inner_(inner) {}
    SqlDialect dialect() const override { return inner_.dialect(); }
    Result<void> transact(const std::function<Commit(SqlSession&)>& body) override {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
            --waiting_;
        }
        return inner_.transact(body);
    }
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitForOneHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ > 0; });
    }

private:
    Database& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
};

class RunningServer {
public:
    explicit RunningServer(bool plainHttp) : gate(*harness.database) {
        harness.endpoints = std::make_unique<Endpoints>(EndpointContext{
            gate, harness.clock, harness.prices, harness.social, *harness.settings, adSecret});
        HttpOptions options;
        options.port = 0;
        options.plainHttp = plainHttp;
        options.threads = 8;
        options.contentDir = content;
        options.certificate = certificateFilesIn(harness.dir.path());
        options.accessLog = harness.dir.path() / "access.log";
        if (!plainHttp) {
            EXPECT_TRUE(ensureCertificate(options.certificate).ok());
        }
        server = std::make_unique<HttpServer>(*harness.endpoints, gate, harness.clock, options);
        auto bound = server->bind();
        EXPECT_TRUE(bound.ok());
        port = bound.ok() ? *bound : 0;
        thread = std::thread([this] { server->run(); });
    }
    ~RunningServer() { stop(); }
    void stop() {
        if (!thread.joinable()) return;
        server->stop();
        thread.join();
    }
    httplib::Client client() {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10);
        client.set_connection_timeout(5);
        return client;
    }

    EndpointHarness harness{Backend::Sqlite};
    GatedDatabase gate;
    std::unique_ptr<HttpServer> server;
    int port = 0;
    std::thread thread;
};

httplib::Result postForm(httplib::Client& client, const std::string& endpoint, const std::string& data) {
    return client.Post(("/Vesperine/" + endpoint).c_str(), httplib::Params{{"data", data}});
}

TEST(HttpDate, IsInTheFormTheGameParses) {
    EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(httpDate(startTime), "Fri, 15 Jan 2027 08:00:00 GMT");
}

TEST(HttpServer, AnswersFormPostsWithTheServerClockInTheDateHeader) {
    RunningServer running(true);
    auto client = running.client();
    auto answer = postForm(client, "login9.php", R"({"u_id":"-1","u_gc":"-1"})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Date"), httpDate(startTime));
    json user = json::parse(answer->body);
    EXPECT_EQ(user["u_id"].get<std::string>().size(), 32u);

    running.harness.clock.advance(100);
    auto refused = postForm(client, "spKey.php", R"({"u_id":"0123456789abcdef0123456789abcdef"})");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404);
    EXPECT_EQ(refused->get_header_value("Date"), httpDate(startTime + 100)) << "refusals carry the date too";

    auto config = client.Post("/Vesperine/confa.cnf", httplib::Params{{"data", "{}"}});
    ASSERT_TRUE(config);
    EXPECT_EQ(json::parse(config->body)["v"], "1.0.0");
    EXPECT_EQ(client.Get("/Vesperine/login9.php")->status, 405);
    EXPECT_EQ(client.Get("/health")->body, "ok");
    EXPECT_EQ(client.Get("/Vesperine/ping")->body, "pong");
}

TEST(HttpServer, RefusesBodiesOverTheLimit) {
    RunningServer running(true);
    auto client = running.client();
    auto answer = postForm(client, "report.php", std::string(70000, 'x'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
}

TEST(HttpServer, AdCallbackArrivesAsAQuery) {
    RunningServer running(true);
    auto client = running.client();
    std::string uid = running.harness.newAccount();
    std::string signature = adCallbackSignature(adSecret, "keys", "1", "tx-9", uid);
    auto path = "/Vesperine/adCallback?ad_unit=keys&reward_amount=1&transaction_id=tx-9&user_id=" + uid +
                "&signature=" + signature;
    EXPECT_EQ(client.Get(path.c_str())->status, 200);
    EXPECT_EQ(client.Get(path.c_str())->status, 409);
}

TEST(HttpServer, ServesTheCatalogueAndNothingOutsideIt) {
    RunningServer running(true);
    auto client = running.client();
    auto catalogue = client.Get("/content/catalog.json");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->status, 200);
    EXPECT_NE(catalogue->body.find("n3_person_heroine"), std::string::npos);
    std::string hash = "f94309c3cdccc13656397915a183f4dc7844ace31bf1f19a37eaed81df77df2f";
    EXPECT_EQ(client.Get(("/content/" + hash).c_str())->status, 200);

    for (const char* path :
         {"/content/../CMakeLists.txt", "/content/..%2F..%2Fetc%2Fpasswd", "/content/%2e%2e", "/content/.",
          "/content/"
          "../../../../etc/passwd",
          "/content/CATALOG.JSON", "/content/catalog.json%00", "/content/"}) {
        auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
    }
}

TEST(HttpServer, StopLetsTheRequestInFlightFinish) {
    RunningServer running(true);
    std::string uid = running.harness.newAccount();
    auto client = running.client();
    ASSERT_EQ(client.Get("/Vesperine/ping")->status, 200);
    running.gate.close();
    auto inFlight = std::async(std::launch::async, [&] {
        auto second = running.client();
        auto answer = postForm(second, "saveEp.php", R"({"u_id":")" + uid + R"(","n":"3","ep":"2"})");
        return answer ? answer->status : -1;
    });
    ASSERT_TRUE(running.gate.waitForOneHeld());
    auto stopping = std::async(std::launch::async, [&] { running.stop(); });
    std::this_thread::sleep_for(
        std::chrono::milliseconds(50)); // let the stop begin (real time, not game time)
    running.gate.open();
    EXPECT_EQ(inFlight.get(), 200);
    stopping.get();
    EXPECT_EQ(running.harness.count("SELECT episode FROM episodes"), 2);
    auto after = running.client();
    EXPECT_FALSE(after.Get("/Vesperine/ping")) << "the server no longer listens";
}

// The certificate the server presents carries exactly the key that init printed.
std::string presentedKey(int port) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string hex;
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, sock);
        if (SSL_connect(ssl) == 1) {
            X509* certificate = SSL_get1_peer_certificate(ssl);
            unsigned char* der = nullptr;
            int length = i2d_PublicKey(X509_get0_pubkey(certificate), &der);
            static constexpr char digits[] = "0123456789ABCDEF";
            for (int i = 0; i < length; ++i) {
                hex += digits[der[i] >> 4];
                hex += digits[der[i] & 15];
            }
            OPENSSL_free(der);
            X509_free(certificate);
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }
    close(sock);
    SSL_CTX_free(context);
    return hex;
}

TEST(HttpsServer, PresentsThePinnedKeyAndAnswersOverTls) {
    RunningServer running(false);
    auto pinned = pinnedKeyOf(certificateFilesIn(running.harness.dir.path()).certificate);
    ASSERT_TRUE(pinned.ok());
    EXPECT_EQ(presentedKey(running.port), *pinned);

    httplib::SSLClient client("127.0.0.1", running.port);
    client.enable_server_certificate_verification(false); // the game checks the pinned key instead
    client.set_read_timeout(10);
    auto answer =
        client.Post("/Vesperine/login9.php", httplib::Params{{"data", R"({"u_id":"-1","u_gc":"-1"})"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->get_header_value("Date").empty());

    httplib::Client plain("127.0.0.1", running.port);
    plain.set_read_timeout(5);
    auto refused = plain.Get("/health");
    EXPECT_TRUE(!refused || refused->status != 200) << "plain HTTP on the TLS port";
}

} // namespace
} // namespace amorelle::gameserver::testing
