// The server on real loopback sockets: form posts, the Date header, TLS with the pinned key,
// the content folder, size limits, time limits, connection caps, shedding and a graceful stop.
#include "ContentFiles.h"
#include "Files.h"
#include "HttpServer.h"

#include "support/RawConnection.h"
#include "support/ServerProcess.h"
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
#include <zlib.h>

namespace amorelle::gameserver::testing {
namespace {

using nlohmann::json;
const std::filesystem::path content = std::filesystem::path(AMORELLE_FIXTURES_DIR) / "gameserver/content";

// Holds every transaction at its start while closed, so a test can keep a request in flight.
class GatedDatabase final : public Database {
public:
    // Keeps only a reference, so the wrapped database must outlive the gate.
    explicit GatedDatabase(Database& inner) : inner_(inner) {}
    SqlDialect dialect() const override { return inner_.dialect(); }
    // Announces itself in waiting_, then sleeps until the gate is open. The mutex is released
    // before the inner transaction starts, so close(), open() and other callers are not blocked
    // while the body runs.
    Result<void> transact(const std::function<Commit(SqlSession&)>& body) override {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            // One condition variable serves two kinds of waiter, transactions waiting for open_
            // and a test waiting for waiting_, so notify_all is needed: notify_one could wake the
            // wrong kind.
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
            --waiting_;
        }
        return inner_.transact(body);
    }
    // Holds only transactions that start afterwards; one already past the gate runs on. No
    // notification is needed, because nobody waits for the gate to close.
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Answers false if nothing is held within ten seconds. The predicate is checked before
    // sleeping, so a transaction held before this call counts too.
    bool waitForOneHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ > 0; });
    }

private:
    Database& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    // Guarded by mutex_. With the gate open, a transaction raises and lowers the count under one
    // hold of the lock, so waitForOneHeld() sees only transactions that were really stopped.
    int waiting_ = 0;
};

// A complete server for one test: the harness supplies database, clock and settings, the gate sits
// between the endpoints and that database, and run() has its own thread. The constructor returns
// with the port known; the destructor stops the server if the test has not.
class RunningServer {
public:
    explicit RunningServer(bool plainHttp, const std::function<void(HttpOptions&)>& adjust = {})
        : gate(*harness.database) {
        // Replaces the harness's endpoints with ones built over the gate, so that closing it holds
        // the transactions of incoming requests.
        harness.endpoints = std::make_unique<Endpoints>(EndpointContext{
            gate, harness.clock, harness.prices, harness.social, *harness.settings, adSecret});
        HttpOptions options;
        options.port = 0;
        options.plainHttp = plainHttp;
        options.threads = 8;
        options.contentDir = content;
        options.certificate = certificateFilesIn(harness.dir.path());
        options.accessLog = harness.dir.path() / "access.log";
        // Runs after the defaults and before the certificate and the server are made, so a test
        // can override any option, the paths included.
        if (adjust) adjust(options);
        if (!plainHttp) {
            EXPECT_TRUE(ensureCertificate(options.certificate).ok());
        }
        server = std::make_unique<HttpServer>(*harness.endpoints, gate, harness.clock, options);
        auto bound = server->bind();
        // A fatal assertion cannot be used in a constructor, so a failed bind is recorded as a
        // test failure and the port stays 0.
        EXPECT_TRUE(bound.ok());
        port = bound.ok() ? *bound : 0;
        thread = std::thread([this] { server->run(); });
    }
    ~RunningServer() { stop(); }
    // May be called again: after the join the thread is no longer joinable, so the destructor's
    // call does nothing when the test has already stopped the server.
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

    // The order of the members matters. The gate is initialised from the harness's database and
    // the server refers to the endpoints and the gate, so members are built in that order and
    // destroyed in reverse, after the destructor has joined the thread.
    EndpointHarness harness{Backend::Sqlite};
    GatedDatabase gate;
    std::unique_ptr<HttpServer> server;
    int port = 0;
    std::thread thread;
};

// The client percent-encodes the value, so JSON can be passed as it is.
httplib::Result postForm(httplib::Client& client, wire::Endpoint endpoint, const std::string& data) {
    return client.Post(("/Vesperine/" + std::string(wire::fileOf(endpoint))).c_str(),
                       httplib::Params{{"data", data}});
}

// Raw bytes for RawConnection. HTTP/1.1 without a Connection header keeps the connection open
// after the answer, which the tests of kept connections depend on.
const std::string ping = "GET /Vesperine/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST(HttpForm, DecodesFieldsAndRefusesBrokenEscapes) {
    using Fields = std::multimap<std::string, std::string>;
    // A plus and %20 both become a space, an empty piece between two ampersands is dropped, a name
    // without an equals sign gets an empty value and repeated names are all kept. A broken or cut
    // escape refuses the whole form with nullopt, which differs from the empty form's empty map.
    const struct {
        const char* text;
        std::optional<Fields> fields;
    } cases[] = {
        {"data=%7B%22u_id%22%3A%22-1%22%7D", Fields{{"data", R"({"u_id":"-1"})"}}},
        {"a=x+y%20z&b=", Fields{{"a", "x y z"}, {"b", ""}}},
        {"flag&&a=1&a=2", Fields{{"a", "1"}, {"a", "2"}, {"flag", ""}}},
        {"", Fields{}},
        {"a=%zz", std::nullopt},
        {"a=%4", std::nullopt},
        {"a=%", std::nullopt},
    };
    for (const auto& test : cases) EXPECT_EQ(parseForm(test.text), test.fields) << test.text;
}

TEST(HttpDate, IsInTheFormTheGameParses) {
    EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(httpDate(startTime), "Fri, 15 Jan 2027 08:00:00 GMT");
}

TEST(HttpServer, AnswersFormPostsWithTheServerClockInTheDateHeader) {
    RunningServer running(true);
    auto client = running.client();
    auto answer = postForm(client, wire::Endpoint::login, R"({"u_id":"-1","u_gc":"-1"})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // The harness clock moves only when told to, so the header can be compared exactly instead of
    // within a tolerance.
    EXPECT_EQ(answer->get_header_value("Date"), httpDate(startTime));
    json user = json::parse(answer->body);
    EXPECT_EQ(user["u_id"].get<std::string>().size(), 32u);

    // A hundred seconds on from 08:00:00, the next Date must read 08:01:40.
    running.harness.clock.advance(100);
    auto refused =
        postForm(client, wire::Endpoint::spendKey, R"({"u_id":"0123456789abcdef0123456789abcdef"})");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404);
    EXPECT_EQ(refused->get_header_value("Date"), httpDate(startTime + 100)) << "refusals carry the date too";

    auto config = client.Post(("/Vesperine/" + std::string(wire::fileOf(wire::Endpoint::config))).c_str(),
                              httplib::Params{{"data", "{}"}});
    ASSERT_TRUE(config);
    EXPECT_EQ(json::parse(config->body)["v"], "1.0.0");
    EXPECT_EQ(client.Get(("/Vesperine/" + std::string(wire::fileOf(wire::Endpoint::login))).c_str())->status,
              405);
    EXPECT_EQ(client.Get("/health")->body, "ok");
    EXPECT_EQ(client.Get("/Vesperine/ping")->body, "pong");
}

TEST(HttpServer, RefusesBodiesOverTheLimit) {
    RunningServer running(true);
    auto client = running.client();
    // The letter x needs no escaping, so the body is "data=" plus 70000 bytes, 70005 in all.
    auto answer = postForm(client, wire::Endpoint::report, std::string(70000, 'x'));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
}

// curl asks before it sends a larger body; the body follows only once the server agrees.
TEST(HttpServer, AgreesToABodyThatWaitsForContinue) {
    RunningServer running(true);
    std::string request = formPost(wire::Endpoint::login, R"({"u_id":"-1","u_gc":"-1"})");
    size_t head = request.find("\r\n\r\n");
    RawConnection connection(running.port);
    // The head is cut before its blank line so that the Expect header can be added, then closed
    // with a new blank line. The body is held back until the 100 arrives.
    ASSERT_TRUE(connection.send(request.substr(0, head) + "\r\nExpect: 100-continue\r\n\r\n"));
    auto going = connection.readAnswer(10000);
    ASSERT_TRUE(going);
    EXPECT_EQ(statusOf(*going), 100);
    // Skips the four bytes of the blank line, leaving the body alone.
    ASSERT_TRUE(connection.send(request.substr(head + 4)));
    auto answer = connection.readAnswer(10000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(statusOf(*answer), 200);
}

TEST(HttpServer, AdCallbackArrivesAsAQuery) {
    RunningServer running(true);
    auto client = running.client();
    std::string uid = running.harness.newAccount();
    std::string signature = adCallbackSignature(adSecret, "keys", "1", "tx-9", uid);
    auto path = "/Vesperine/adCallback?ad_unit=keys&reward_amount=1&transaction_id=tx-9&user_id=" + uid +
                "&signature=" + signature;
    // The same callback is sent twice with the same valid signature. The first is accepted; the
    // second repeats transaction tx-9 and gets 409, so one callback cannot be granted twice.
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

    // Parent paths are tried plain and percent-encoded, along with a name in the wrong case, a
    // name followed by an encoded NUL and an empty name. Each must look like a missing file, 404.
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
    // The post blocks until the gate opens, so it needs its own thread and its own client.
    auto inFlight = std::async(std::launch::async, [&] {
        auto second = running.client();
        auto answer =
            postForm(second, wire::Endpoint::saveEpisode, R"({"u_id":")" + uid + R"(","n":"3","ep":"2"})");
        return answer ? answer->status : -1;
    });
    // The request must be inside its transaction before the stop begins; otherwise the stop could
    // come first and the test would no longer cover a request in flight.
    ASSERT_TRUE(running.gate.waitForOneHeld());
    // stop() waits for the request, which waits for the gate, so calling it on this thread would
    // never reach the open() below.
    auto stopping = std::async(std::launch::async, [&] { running.stop(); });
    std::this_thread::sleep_for(
        std::chrono::milliseconds(50)); // let the stop begin (real time, not game time)
    running.gate.open();
    EXPECT_EQ(inFlight.get(), 200);
    stopping.get();
    // The answer alone is not enough: the episode must also have been stored while the server was
    // stopping.
    EXPECT_EQ(running.harness.count("SELECT episode FROM episodes"), 2);
    auto after = running.client();
    EXPECT_FALSE(after.Get("/Vesperine/ping")) << "the server no longer listens";
}

TEST(HttpServer, StopClosesConnectionsThatWaitForARequest) {
    RunningServer running(true);
    // Two kinds of waiting connection: one that has had an answer and is idle, and one whose first
    // request is incomplete.
    RawConnection kept(running.port), fresh(running.port);
    ASSERT_TRUE(kept.send(ping));
    ASSERT_TRUE(kept.readAnswer(10000));
    ASSERT_TRUE(fresh.send("GET /Vesperine/pi")); // half a request is not one in flight
    running.stop();                               // returns only once every connection is gone
    EXPECT_TRUE(kept.closedByServer(1000));
    EXPECT_TRUE(fresh.closedByServer(1000));
}

// A request must arrive whole within the deadline however steadily it trickles in; a kept
// connection waits for its next request under the idle time-out instead.
TEST(HttpServer, CutsSlowRequestsAndIdleConnections) {
    // Each row makes one limit short, 300 ms, and the other a minute, so a close can only come
    // from the short one. The last row waits 900 ms, three times the request deadline, and must
    // stay open because a kept connection is under the idle time-out.
    const struct {
        const char* name;
        int deadlineMs, idleMs;
        bool answeredFirst; // one request answered before the wait: a kept connection
        bool trickle;       // a byte every 20 ms while waiting
        int waitMs;
        bool closed;
    } cases[] = {
        {"a request trickling in past the deadline", 300, 60000, false, true, 5000, true},
        {"a new connection that sends nothing", 300, 60000, false, false, 5000, true},
        {"a kept connection past the idle time-out", 60000, 300, true, false, 5000, true},
        {"a kept connection idle longer than the deadline", 300, 60000, true, false, 900, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        RunningServer running(true, [&](HttpOptions& options) {
            options.requestDeadline = std::chrono::milliseconds(test.deadlineMs);
            options.idleTimeout = std::chrono::milliseconds(test.idleMs);
        });
        RawConnection connection(running.port);
        if (test.answeredFirst) {
            ASSERT_TRUE(connection.send(ping));
            ASSERT_TRUE(connection.readAnswer(10000));
        }
        bool closed = false;
        if (test.trickle) {
            // The body alone has over 400 bytes, and at one byte every 20 ms that takes more than
            // 8 seconds. The request therefore cannot complete within the 5 second wait, and only
            // the deadline can end it.
            std::string request = formPost(wire::Endpoint::login, std::string(400, 'x'));
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(test.waitMs);
            // closedByServer(20) both paces the bytes and looks for the close; a failed send also
            // counts as closed.
            for (size_t i = 0; i < request.size() && !closed && std::chrono::steady_clock::now() < end; ++i)
                closed = !connection.send(request.substr(i, 1)) || connection.closedByServer(20);
        } else {
            closed = connection.closedByServer(test.waitMs);
        }
        EXPECT_EQ(closed, test.closed);
        // A connection that survived must still be usable, not merely open.
        if (!test.closed) {
            ASSERT_TRUE(connection.send(ping));
            auto answer = connection.readAnswer(10000);
            ASSERT_TRUE(answer);
            EXPECT_EQ(statusOf(*answer), 200);
        }
    }
}

TEST(HttpServer, CapsConnectionsPerAddressAndInAll) {
    // With a cap of 2 per address, one kept connection leaves room for the probe and two do not,
    // while the second address is still served. In the last row 0 sets no cap per address, so
    // three connections from one address are let in and fill the total of 3, which shuts out both
    // probes.
    const struct {
        const char* name;
        int perAddress, total;
        int opened; // kept connections from 127.0.0.1 before the two below
        bool sameAddressServed, otherAddressServed;
    } cases[] = {
        {"under both caps", 2, 10, 1, true, true},
        {"at the cap of one address", 2, 10, 2, false, true},
        {"at the cap in all", 0, 3, 3, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        RunningServer running(true, [&](HttpOptions& options) {
            options.maxConnectionsPerAddress = test.perAddress;
            options.maxConnections = test.total;
        });
        // Holding the connections here keeps them open, and so counted, while the probes run.
        std::vector<std::unique_ptr<RawConnection>> kept;
        for (int i = 0; i < test.opened; ++i) {
            kept.push_back(std::make_unique<RawConnection>(running.port));
            ASSERT_TRUE(kept.back()->send(ping));
            ASSERT_TRUE(kept.back()->readAnswer(10000)); // counted in by now
        }
        for (auto [address, served] : {std::pair{"127.0.0.1", test.sameAddressServed},
                                       std::pair{"127.0.0.2", test.otherAddressServed}}) {
            RawConnection probe(running.port, address);
            ASSERT_TRUE(probe.connected()); // the kernel accepts; the server closes
            // The result is ignored because the server may already have closed the connection;
            // whether an answer arrives decides the case.
            probe.send(ping);
            auto answer = probe.readAnswer(10000);
            EXPECT_EQ(answer.has_value(), served) << address;
        }
    }
}

// With the storage's one thread busy and its queue full, a request is answered 503 at once, the
// storage-free endpoints still answer, and the queued requests are answered when it frees.
TEST(HttpServer, ShedsRequestsWhenTheStorageQueueIsFull) {
    // One thread and one queue place fix every outcome: the first save occupies the thread, the
    // second takes the place, and the third has nowhere to go.
    RunningServer running(true, [](HttpOptions& options) {
        options.threads = 1;
        options.queueLimit = 1;
    });
    std::string uid = running.harness.newAccount();
    std::string save = formPost(wire::Endpoint::saveEpisode, R"({"u_id":")" + uid + R"(","n":"3","ep":"2"})");
    running.gate.close();
    RawConnection held(running.port), queued(running.port), shed(running.port), free(running.port);
    ASSERT_TRUE(held.send(save));
    ASSERT_TRUE(running.gate.waitForOneHeld());
    ASSERT_TRUE(queued.send(save));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the server has taken in the second save, since otherwise the third could reach
    // the queue first and the wrong connection would get the 503. The deadline keeps a failure
    // from hanging the test.
    while (!serverHasReadAll(running.port, {queued.localPort()}) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_TRUE(shed.send(save));
    auto refused = shed.readAnswer(10000);
    ASSERT_TRUE(refused);
    EXPECT_EQ(statusOf(*refused), 503);
    ASSERT_TRUE(free.send(ping));
    auto pong = free.readAnswer(10000);
    ASSERT_TRUE(pong);
    EXPECT_EQ(statusOf(*pong), 200);
    // Opened only after the 503 and the pong have arrived, which proves that neither of them
    // waited for the storage.
    running.gate.open();
    for (RawConnection* waiting : {&held, &queued}) {
        auto answer = waiting->readAnswer(10000);
        ASSERT_TRUE(answer);
        EXPECT_EQ(statusOf(*answer), 200);
    }
}

// Unpacks a whole gzip body in one call. Output is limited to 1 << 20 bytes, 1 MiB; a body that is
// larger, cut short or not gzip gives the text "not gzip", which matches no expected content.
std::string gunzip(const std::string& bytes) {
    z_stream stream{};
    // 15 is zlib's largest window and the added 16 makes it accept the gzip wrapper only, so a
    // bare zlib stream fails.
    inflateInit2(&stream, 15 + 16);
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return whole ? out : "not gzip";
}

// Text is compressed once for clients that take gzip; pictures are sent as they are.
TEST(HttpServer, ServesContentCompressedOnceWhereItShrinks) {
    TempDir folder;
    // The 2000 spaces make sure that the text shrinks when compressed.
    std::string text = readFile(content / "catalog.json").value() + std::string(2000, ' ');
    // The 4000 equal bytes would compress very well, so sending them unchanged shows that the kind
    // of file decides, not the possible saving.
    std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(4000, 'a');
    std::string pictureName = std::string(64, 'c') + ".png";
    ASSERT_TRUE(writeFileAtomically(folder.path() / "catalog.json", text).ok());
    ASSERT_TRUE(writeFileAtomically(folder.path() / pictureName, picture).ok());
    // The folder is declared before the server and so is removed only after the server has
    // stopped.
    RunningServer running(true, [&](HttpOptions& options) { options.contentDir = folder.path(); });
    const struct {
        std::string name;
        const char* acceptEncoding; // null: no header
        bool gzipped;
        const std::string& bytes;
    } cases[] = {
        {"catalog.json", "gzip, deflate", true, text}, {"catalog.json", "br;q=1.0, gzip;q=0.5", true, text},
        {"catalog.json", "gzip;q=0", false, text},     {"catalog.json", nullptr, false, text},
        {pictureName, "gzip", false, picture},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name + " " + (test.acceptEncoding ? test.acceptEncoding : "(none)"));
        RawConnection connection(running.port);
        std::string request = "GET /content/" + test.name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (test.acceptEncoding) request += std::string("Accept-Encoding: ") + test.acceptEncoding + "\r\n";
        ASSERT_TRUE(connection.send(request + "\r\n"));
        auto answer = connection.readAnswer(10000);
        ASSERT_TRUE(answer);
        EXPECT_EQ(statusOf(*answer), 200);
        size_t head = answer->find("\r\n\r\n");
        // Searches only the head, so bytes in the body cannot pass for the header.
        EXPECT_EQ(answer->substr(0, head).find("Content-Encoding: gzip") != std::string::npos, test.gzipped);
        std::string body = answer->substr(head + 4);
        EXPECT_EQ(test.gzipped ? gunzip(body) : body, test.bytes);
    }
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
            // With a null pointer OpenSSL allocates the buffer itself, hence the OPENSSL_free
            // below. A negative length on error skips the loop.
            int length = i2d_PublicKey(X509_get0_pubkey(certificate), &der);
            static constexpr char digits[] = "0123456789ABCDEF";
            for (int i = 0; i < length; ++i) {
                // High half first: the byte 0xAF gives 10 and 15, so "AF".
                hex += digits[der[i] >> 4];
                hex += digits[der[i] & 15];
            }
            OPENSSL_free(der);
            X509_free(certificate);
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }
    // SSL_set_fd leaves the socket with the caller, so SSL_free does not close it.
    close(sock);
    SSL_CTX_free(context);
    return hex;
}

// The handshake counts against the request deadline: a client that opens a TLS connection and
// never finishes its handshake is closed like one that never finishes its request.
TEST(HttpsServer, CutsAHandshakeThatDoesNotFinishInTime) {
    RunningServer running(
        false, [](HttpOptions& options) { options.requestDeadline = std::chrono::milliseconds(300); });
    RawConnection silent(running.port), halfHello(running.port);
    // The length is given because the bytes contain a NUL, where a plain literal would end. The
    // record header announces 0x0200, 512 bytes, of which one follows, so the server is left
    // waiting for the rest.
    ASSERT_TRUE(halfHello.send(std::string("\x16\x03\x01\x02\x00\x01", 6))); // the start of a ClientHello
    EXPECT_TRUE(silent.closedByServer(5000));
    EXPECT_TRUE(halfHello.closedByServer(5000));
}

TEST(HttpsServer, PresentsThePinnedKeyAndAnswersOverTls) {
    RunningServer running(false);
    // Reads the certificate from the same folder the server was given, so both sides of the
    // comparison come from one file.
    auto pinned = pinnedKeyOf(certificateFilesIn(running.harness.dir.path()).certificate);
    ASSERT_TRUE(pinned.ok());
    EXPECT_EQ(presentedKey(running.port), *pinned);

    httplib::SSLClient client("127.0.0.1", running.port);
    client.enable_server_certificate_verification(false); // the game checks the pinned key instead
    client.set_read_timeout(10);
    auto answer = client.Post(("/Vesperine/" + std::string(wire::fileOf(wire::Endpoint::login))).c_str(),
                              httplib::Params{{"data", R"({"u_id":"-1","u_gc":"-1"})"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->get_header_value("Date").empty());

    httplib::Client plain("127.0.0.1", running.port);
    plain.set_read_timeout(5);
    auto refused = plain.Get("/health");
    // Either no answer or an error status will do; what must not happen is a normal health answer
    // without TLS.
    EXPECT_TRUE(!refused || refused->status != 200) << "plain HTTP on the TLS port";
}

// A session the server handed out resumes on whichever network thread the next connection reaches:
// each thread has its own TLS context, and they share their session-ticket keys.
TEST(HttpsServer, AReturningClientResumesOnEveryNetworkThread) {
    RunningServer running(false, [](HttpOptions& options) { options.networkThreads = 4; });
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_SESSION* session = nullptr;
    // One request over a new connection, offering the session when there is one; answers whether
    // the server took it up.
    auto visit = [&]() -> std::optional<bool> {
        int sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(running.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::optional<bool> resumed;
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, sock);
        // Must come before SSL_connect, because the session is offered in the client's first
        // message.
        if (session) SSL_set_session(ssl, session);
        char answer[512];
        if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            SSL_connect(ssl) == 1 && SSL_write(ssl, ping.data(), static_cast<int>(ping.size())) > 0 &&
            SSL_read(ssl, answer, sizeof answer) > 0) { // the server's tickets come before the answer
            resumed = SSL_session_reused(ssl) == 1;
            // Taken only after a read, since under TLS 1.3 the tickets arrive after the handshake
            // and are processed while reading. SSL_get1_session adds a reference, so the session
            // outlives this connection until SSL_SESSION_free. Later visits keep offering this
            // first session.
            if (!session) session = SSL_get1_session(ssl);
        }
        // Shutdown goes before SSL_free because OpenSSL treats a session whose connection is freed
        // while still open as bad.
        SSL_shutdown(ssl);
        SSL_free(ssl);
        close(sock);
        return resumed;
    };
    ASSERT_EQ(visit(), std::optional<bool>(false));
    ASSERT_NE(session, nullptr);
    // 24 connections over four network threads are six for each on average, so a thread with
    // ticket keys of its own would very likely show up as a full handshake.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(visit(), std::optional<bool>(true)) << "connection " << i;
    SSL_SESSION_free(session);
    SSL_CTX_free(context);
}

} // namespace
} // namespace amorelle::gameserver::testing
