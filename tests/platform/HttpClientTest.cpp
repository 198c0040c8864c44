/*
 * Runs the curl client against a small HTTP server on loopback and checks answers, failures and
 * the thread they are delivered on. A request is posted, a worker fetches the answer, and the
 * callback runs when the test drains the main-thread queue, as a frame would. Server handlers run
 * on the server's own threads and leave what they received in fields guarded by a mutex. The tests
 * read those fields after the answer has come. Time limits are staggered so that a hanging request
 * fails in the client before the server or the test gives up.
 */
#include "platform/HttpClient.h"

#include "platform/MainThreadQueue.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace amorelle {
namespace {

using namespace std::chrono_literals;

// A plain-HTTP server on loopback whose slow endpoint holds its answer until the test lets go.
class LoopbackServer {
public:
    // Binds first, so the port is known before the listening thread starts, then waits until the
    // server runs. A test can therefore send at once, and the destructor's stop cannot come before
    // the listening has begun.
    LoopbackServer() {
        server_.Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            lastBody = request.body;
            lastContentType = request.get_header_value("Content-Type");
            // Holds the form field after decoding, while lastBody keeps the encoded bytes. An
            // absent field gives nullopt, which differs from a field that is present but empty.
            lastData =
                request.has_param("data") ? std::optional(request.get_param_value("data")) : std::nullopt;
            response.set_header("X-Answer-Date", "Wed, 23 Dec 2026 05:06:04 GMT");
            response.set_content("echo:" + request.body, "text/plain");
        });
        server_.Post("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("the database is down", "text/plain");
        });
        server_.Post("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            // The predicate covers both a wake-up without cause and a release that came before the
            // wait. After 20 s the handler answers anyway, so it cannot hang forever.
            released_.wait_for(lock, 20s, [this] { return released; });
            response.set_content("late", "text/plain");
        });
        // The system picks a free port, so test runs side by side do not collide on a fixed
        // number.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    // Handlers are let go before the server is stopped and joined. Otherwise the join could wait
    // for a slow handler to use up its 20 s. The flag is set under the mutex so that a handler
    // about to wait does not miss the notification.
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            released = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Guards the recorded request and the released flag against the server's threads.
    std::mutex mutex_;
    std::string lastBody;
    std::string lastContentType;
    std::optional<std::string> lastData;
    bool released = false;

private:
    httplib::Server server_;
    std::thread thread_;
    std::condition_variable released_;
    int port_ = 0;
};

// Refuses every certificate. Passing a handler marks the request as checked, which is what the
// HTTPS test needs.
class NeverTrusted final : public CertificateHandler {
public:
    bool ValidateCertificate(const std::vector<unsigned char>&) const override { return false; }
};

class HttpClientTest : public ::testing::Test {
protected:
    // Drains the queue the way frames do until the answer has come (bounded by the client's time-outs).
    HttpResponse send(HttpClient& client, HttpRequest request) {
        std::optional<HttpResponse> answer;
        // Copied before the request is moved away, because the failure message still names it.
        const std::string url = request.url;
        client.post(std::move(request), [&](HttpResponse response) { answer = std::move(response); });
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        // Waiting alone would not end the loop: the callback that fills the answer runs inside
        // drain, on this thread. Each wait is cut at 1 s so that the 30 s limit is looked at
        // again.
        while (!answer && std::chrono::steady_clock::now() < giveUp) {
            queue.waitForOutstandingWork(1s);
            queue.drain();
        }
        EXPECT_TRUE(answer.has_value()) << "no answer for " << url;
        // A default response lets the calling test go on to its own checks after the failure above
        // has been recorded.
        return answer.value_or(HttpResponse{});
    }

    // The clients are local to the test bodies, so they are gone before this server and the queue
    // they post to.
    LoopbackServer server;
    MainThreadQueue queue;
};

TEST_F(HttpClientTest, PostsOneFormFieldAndReturnsTextAndHeaders) {
    CurlHttpClient client(queue);
    // The value holds &, =, +, space and %, each with a meaning of its own in a form body. It
    // comes back equal only if the client percent-encodes them.
    const std::string data = R"({"b_t":"a&b=c+d %","u_id":"5"})";
    HttpResponse response =
        send(client, {server.url("/echo"), std::make_pair(std::string("data"), data), nullptr});
    EXPECT_FALSE(response.isNetworkError);
    EXPECT_FALSE(response.isHttpError);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(server.lastData, data);
    EXPECT_EQ(server.lastContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(response.text, "echo:" + server.lastBody);
    // Asked for in lower case though the server sends mixed case: header names are matched without
    // regard to case.
    EXPECT_EQ(response.header("x-answer-date"), "Wed, 23 Dec 2026 05:06:04 GMT");
    EXPECT_EQ(response.header("Missing"), std::nullopt);
}

TEST_F(HttpClientTest, NoFieldSendsAnEmptyForm) {
    CurlHttpClient client(queue);
    HttpResponse response = send(client, {server.url("/echo"), std::nullopt, nullptr});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(server.lastBody, "");
    EXPECT_EQ(server.lastData, std::nullopt);
}

TEST_F(HttpClientTest, AnErrorStatusIsAnHttpErrorWithItsBody) {
    CurlHttpClient client(queue);
    HttpResponse response =
        send(client, {server.url("/broken"), std::make_pair(std::string("data"), "{}"), nullptr});
    EXPECT_TRUE(response.isHttpError);
    EXPECT_FALSE(response.isNetworkError);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.text, "the database is down");
}

// Nothing is expected to listen on port 1 of loopback, so connecting fails, and the short
// time-outs bound the test if it hangs instead.
TEST_F(HttpClientTest, NoServerIsANetworkError) {
    CurlHttpClient client(queue, HttpTimeouts{1s, 2s});
    HttpResponse response = send(client, {"http://127.0.0.1:1/nothing", std::nullopt, nullptr});
    EXPECT_TRUE(response.isNetworkError);
    EXPECT_FALSE(response.errorText.empty());
}

TEST_F(HttpClientTest, ARequestThatTakesTooLongEndsAsANetworkErrorWhileOthersGoOn) {
    // The limits of 1 s and 3 s run out long before the server's 20 s hold, so the slow request
    // ends by the client's doing.
    CurlHttpClient client(queue, HttpTimeouts{1s, 3s});
    std::optional<HttpResponse> slow;
    client.post({server.url("/slow"), std::nullopt, nullptr},
                [&](HttpResponse response) { slow = response; });
    // The slow callback may only fire in a drain, and send drains too. That it is still unset
    // afterwards shows the quick answer overtook it.
    HttpResponse quick = send(client, {server.url("/echo"), std::nullopt, nullptr});
    EXPECT_EQ(quick.status, 200) << "not held up by the slow one";
    EXPECT_FALSE(slow.has_value());

    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!slow && std::chrono::steady_clock::now() < giveUp) {
        queue.waitForOutstandingWork(1s);
        queue.drain();
    }
    ASSERT_TRUE(slow.has_value());
    EXPECT_TRUE(slow->isNetworkError);
    EXPECT_TRUE(slow->text.empty());
}

TEST_F(HttpClientTest, AnswersArriveOnlyThroughTheQueueAndHoldATicketMeanwhile) {
    CurlHttpClient client(queue);
    bool answered = false;
    client.post({server.url("/echo"), std::nullopt, nullptr}, [&](HttpResponse) { answered = true; });
    // The ticket is taken inside post itself, before any worker has finished, so a caller that
    // waits at once does not find the queue idle.
    EXPECT_EQ(queue.outstandingWork(), 1);
    // Returns true once the work is done, yet the callback has only been queued by then; the drain
    // below runs it.
    ASSERT_TRUE(queue.waitForOutstandingWork(30s));
    EXPECT_FALSE(answered) << "not called on the worker";
    queue.drain();
    EXPECT_TRUE(answered);
}

TEST_F(HttpClientTest, ACheckedRequestSpeaksOnlyHttps) {
    CurlHttpClient client(queue);
    // The address is plain http while a certificate handler is given, so the request must fail
    // before the form leaves the client.
    HttpResponse response = send(client, {server.url("/echo"), std::make_pair(std::string("data"), "{}"),
                                          std::make_shared<NeverTrusted>()});
    EXPECT_TRUE(response.isNetworkError);
    EXPECT_EQ(server.lastData, std::nullopt) << "nothing was sent in the clear";
}

TEST_F(HttpClientTest, RequestsStillOutWhenTheClientGoesAreAnsweredAsFailures) {
    // Declared outside the block because the callback writes to it in the later drain, after the
    // client is gone.
    std::optional<HttpResponse> answer;
    {
        CurlHttpClient client(queue);
        client.post({server.url("/slow"), std::nullopt, nullptr},
                    [&](HttpResponse response) { answer = response; });
    }
    // The client's destructor has already settled the request: the ticket is returned and the
    // failure waits in the queue.
    EXPECT_EQ(queue.outstandingWork(), 0);
    queue.drain();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->isNetworkError);
}

} // namespace
} // namespace amorelle
