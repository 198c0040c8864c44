/*
 * Sends HTTP requests through libcurl on one worker thread and brings the answers back to the main
 * thread's queue. A posted request waits in a list under the mutex until the worker's loop takes
 * it, gives it an easy handle and drives it with the others on the multi handle. When it ends, its
 * outcome is sorted into network error, HTTP error or success, and the completion is queued. The
 * mutex guards just the incoming list and the stop flag; the easy handles and the running map
 * belong to the worker alone.
 */
#include "platform/HttpClient.h"

#include "platform/CurlCertificateCheck.h"
#include "platform/CurlGlobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>

namespace amorelle {

// One request from post to completion. libcurl keeps bare pointers to this object and into its
// strings, so it lives behind a unique_ptr and must not move in memory until its easy handle is
// cleaned up.
struct CurlHttpClient::Transfer {
    HttpRequest request;
    Completion done;
    MainThreadQueue::Ticket ticket;
    CURL* easy = nullptr;
    std::string postBody;
    HttpResponse response;
    bool tooLarge = false;
    CurlCertificateCheck certificateCheck;
};

namespace {

// Returning less than was offered makes libcurl end the transfer with a plain write error, so the
// flag keeps the true reason for finish. An answer of exactly the largest size still passes.
size_t appendBody(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(userData);
    const size_t bytes = size * count;
    if (transfer->response.text.size() + bytes > CurlHttpClient::largestAnswerBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->response.text.append(data, bytes);
    return bytes;
}

size_t collectHeader(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(userData);
    const std::string_view line(data, size * count);
    // A status line starts the headers of a new response (after a 100 Continue, say).
    if (line.starts_with("HTTP/")) {
        transfer->response.headers.clear();
        return line.size();
    }
    // Lines that are no header field are skipped, but their full size is still returned, since any
    // other count would abort the transfer.
    if (auto field = headerField(line)) transfer->response.headers.push_back(std::move(*field));
    return line.size();
}

CURL* makeEasy(CurlHttpClient::Transfer& transfer, const HttpTimeouts& timeouts) {
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    curl_easy_setopt(easy, CURLOPT_URL, transfer.request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    // Keeps libcurl from using signals for its timeouts, which would not do in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(timeouts.whole.count()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);

    if (transfer.request.formField) {
        char* escaped = curl_easy_escape(easy, transfer.request.formField->second.data(),
                                         static_cast<int>(transfer.request.formField->second.size()));
        // The value is escaped, the name goes in as it is: a field "data" with the value "a b&c"
        // becomes "data=a%20b%26c".
        transfer.postBody = transfer.request.formField->first + "=" + (escaped ? escaped : "");
        curl_free(escaped);
    }
    // Setting the fields makes the request a POST, with an empty body when there is no form field.
    // libcurl does not copy them, which is why the body is kept in the transfer.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer.postBody.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.postBody.c_str());

    if (transfer.request.certificateHandler) {
        transfer.certificateCheck.handler = transfer.request.certificateHandler.get();
        transfer.certificateCheck.installOn(easy);
        // A reused connection would skip the handshake and so the check.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    } else {
        // Without a handler libcurl's usual certificate checks stay on. The list shuts out the
        // other schemes libcurl may know, such as file.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    }
    transfer.easy = easy;
    return easy;
}

} // namespace

std::unique_ptr<HttpClient> HttpClient::forThisPlatform(MainThreadQueue& mainThread) {
    return std::make_unique<CurlHttpClient>(mainThread);
}

CurlHttpClient::CurlHttpClient(MainThreadQueue& mainThread, HttpTimeouts timeouts)
    : mainThread_(mainThread), timeouts_(timeouts) {
    initialiseCurlOnce();
    multi_ = curl_multi_init();
    // Started last, because the loop uses the multi handle at once.
    worker_ = std::thread([this] { run(); });
}

// The wakeup cuts the worker's poll short. The multi handle may go only after the join, since the
// worker takes its remaining transfers off it on the way out.
CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
    curl_multi_cleanup(multi_);
}

void CurlHttpClient::post(HttpRequest request, Completion done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    // Taken before the worker can see the request, so the work counts as begun from the moment of
    // the call.
    transfer->ticket = mainThread_.beginWork();
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
}

// Refusal and size are tested before the curl code, because libcurl reports them only as general
// handshake or write failures. A 404 is an HTTP error and keeps its text and headers; a network
// error loses both, as they may be incomplete. Redirects are not followed, so a 302 counts as an
// HTTP error too.
void CurlHttpClient::finish(std::unique_ptr<Transfer> transfer, int curlCode) {
    HttpResponse& response = transfer->response;
    const auto code = static_cast<CURLcode>(curlCode);
    if (transfer->easy) curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (transfer->certificateCheck.refused) {
        response.isNetworkError = true;
        response.errorText = "the server's certificate was refused";
    } else if (transfer->tooLarge) {
        response.isNetworkError = true;
        response.errorText = "the answer is larger than " + std::to_string(largestAnswerBytes) + " bytes";
    } else if (code != CURLE_OK) {
        response.isNetworkError = true;
        response.errorText = curl_easy_strerror(code);
    } else if (response.status < 200 || response.status > 299) {
        response.isHttpError = true;
        response.errorText = "HTTP status " + std::to_string(response.status);
    }
    if (response.isNetworkError) {
        response.text.clear();
        response.headers.clear();
    }
    if (transfer->easy) {
        // libcurl wants an easy handle off the multi handle before it is cleaned up.
        curl_multi_remove_handle(multi_, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        transfer->easy = nullptr;
    }
    // The ticket is let go only after the answer is queued, so a waiting frame sees it.
    MainThreadQueue::Ticket ticket = std::move(transfer->ticket);
    mainThread_.post([done = std::move(transfer->done), response = std::move(response)]() mutable {
        done(std::move(response));
    });
    ticket.release();
}

void CurlHttpClient::run() {
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    while (true) {
        std::vector<std::unique_ptr<Transfer>> arrived;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            arrived.swap(incoming_);
            stopping = stopping_;
        }
        for (auto& transfer : arrived) {
            CURL* easy = makeEasy(*transfer, timeouts_);
            if (!easy) {
                finish(std::move(transfer), CURLE_FAILED_INIT);
                continue;
            }
            curl_multi_add_handle(multi_, easy);
            running.emplace(easy, std::move(transfer));
        }
        // Tested after the new arrivals have joined the map, so that requests posted just before
        // the stop get an answer as well.
        if (stopping) break;

        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = running.find(message->easy_handle);
            if (found == running.end()) continue;
            // Copied out now, because the message is no longer valid once finish removes the
            // handle. The map entry goes first too, as its key is that handle.
            const CURLcode code = message->data.result;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            running.erase(found);
            finish(std::move(transfer), code);
        }
        // Sleeps until a socket is ready, a wakeup comes or a second has passed. A wakeup sent
        // before the poll begins still ends it at once, so a request posted since the swap is not
        // left waiting.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // What is still under way at the stop is answered as a network error instead of being dropped.
    for (auto& [easy, transfer] : running) finish(std::move(transfer), CURLE_ABORTED_BY_CALLBACK);
}

} // namespace amorelle
