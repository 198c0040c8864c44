#pragma once

#include "platform/CertificateHandler.h"
#include "platform/MainThreadQueue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace amorelle {

struct HttpTimeouts {
    std::chrono::seconds connect{10};
    // The whole request, connection included: no caller waits longer than this for its answer.
    std::chrono::seconds whole{60};
};

struct HttpRequest {
    std::string url;
    // The one text field of a form post (name, value), sent form-encoded; none sends an empty body.
    std::optional<std::pair<std::string, std::string>> formField;
    // When set, only https is spoken and this handler alone decides whether the server is trusted.
    std::shared_ptr<const CertificateHandler> certificateHandler;
};

struct HttpResponse {
    // No answer: no connection, a time-out, a refused certificate.
    bool isNetworkError = false;
    // An answer with a status other than 2xx.
    bool isHttpError = false;
    long status = 0;
    std::string text;
    // Why it failed, for the log.
    std::string errorText;
    std::vector<std::pair<std::string, std::string>> headers;

    // The first header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
};

// One "Name: value" line of an answer's headers, both sides trimmed; nothing for a line without a colon.
std::optional<std::pair<std::string, std::string>> headerField(std::string_view line);

// Form posts over HTTP(S) whose answers come back on the main thread.
class HttpClient {
public:
    using Completion = std::function<void(HttpResponse)>;

    virtual ~HttpClient() = default;
    // The completion runs exactly once, on the main thread, within the client's time-outs.
    virtual void post(HttpRequest request, Completion done) = 0;

    // The played game's client: libcurl on the desktop, the browser's fetch in the web build.
    static std::unique_ptr<HttpClient> forThisPlatform(MainThreadQueue& mainThread);
};

// libcurl transfers, all driven by one worker thread, so a slow request never holds up another.
// Each request holds a work ticket of the main-thread queue until its answer has been posted there.
class CurlHttpClient final : public HttpClient {
public:
    static constexpr size_t largestAnswerBytes = 16u << 20;

    explicit CurlHttpClient(MainThreadQueue& mainThread, HttpTimeouts timeouts = {});
    // Requests still out are answered as network errors.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void post(HttpRequest request, Completion done) override;

    struct Transfer;

private:
    void run();
    void finish(std::unique_ptr<Transfer> transfer, int curlCode);

    MainThreadQueue& mainThread_;
    HttpTimeouts timeouts_;
    void* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace amorelle
