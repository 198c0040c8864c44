#include "platform/HttpClient.h"

#include "platform/web/WebFetch.h"

#include <memory>

namespace amorelle {
namespace {

// The game server's requests through the browser's fetch, started on the main thread and answered
// there. The browser's TLS is the one in force: a page cannot pin a key, so the request's certificate
// handler is not consulted; the page trusts its own HTTPS origin.
class WebHttpClient final : public HttpClient {
public:
    explicit WebHttpClient(MainThreadQueue& mainThread, HttpTimeouts timeouts = {})
        : mainThread_(mainThread), timeouts_(timeouts) {}

    void post(HttpRequest request, Completion done) override {
        FetchOrder order;
        order.method = "POST";
        order.url = std::move(request.url);
        order.contentType = "application/x-www-form-urlencoded";
        if (request.formField)
            order.body = request.formField->first + "=" + formEncoded(request.formField->second);
        order.timeoutMilliseconds = static_cast<uint32_t>(timeouts_.whole.count() * 1000);
        // The answer joins the frame's queue like any worker's, so it is taken at the start of a frame.
        auto ticket = std::make_shared<MainThreadQueue::Ticket>(mainThread_.beginWork());
        startFetch(
            std::move(order), [&queue = mainThread_, ticket, done = std::move(done)](FetchAnswer answer) {
                HttpResponse response;
                response.status = answer.status;
                if (answer.networkError) {
                    response.isNetworkError = true;
                    response.errorText = "no answer from the server";
                } else {
                    response.isHttpError = answer.status < 200 || answer.status > 299;
                    if (response.isHttpError)
                        response.errorText = "HTTP status " + std::to_string(answer.status);
                    response.text = std::move(answer.body);
                    response.headers = std::move(answer.headers);
                }
                queue.post([done, response = std::move(response)]() mutable { done(std::move(response)); });
                ticket->release();
            });
    }

private:
    MainThreadQueue& mainThread_;
    HttpTimeouts timeouts_;
};

} // namespace

std::unique_ptr<HttpClient> HttpClient::forThisPlatform(MainThreadQueue& mainThread) {
    return std::make_unique<WebHttpClient>(mainThread);
}

} // namespace amorelle
