/*
 * Downloads files through one libcurl multi handle, on the calling thread, up to eight at a time.
 * fetchFiles opens a sink for a file when a slot is free, curl pushes the body through passPieceOn
 * into it, and the arrived callback gets the sink back with the result. fetchIndex runs the same
 * loop for one file kept in memory. The multi handle outlives each call, so a later call can reuse
 * its connections.
 */
#include "platform/HttpContentSource.h"

#include "platform/CurlGlobal.h"

#include <curl/curl.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace amorelle {
namespace {

// The index has no hash to check it against, so it at least may not grow without bound.
constexpr uint64_t maximumIndexBytes = 64ull << 20;
constexpr long connectTimeoutSeconds = 10;
// A transfer that moves less than a byte a second for this long has stalled.
constexpr long stallSeconds = 30;

// The index, the one answer kept in memory.
class TextSink : public ContentSource::Sink {
public:
    Result<void> write(std::string_view bytes) override {
        text.append(bytes);
        return {};
    }
    std::string text;
};

// curl keeps a raw pointer to this struct as callback data, so it stays on the heap behind a
// unique_ptr and must not move or be freed while its easy handle is running.
struct Transfer {
    CURL* easy = nullptr;
    ContentSource::Wanted wanted;
    std::unique_ptr<ContentSource::Sink> sink;
    uint64_t bytes = 0;
    bool tooLarge = false;
    std::optional<Error> sinkFailed;
    bool freshConnection = false;
    const ContentSource::BytesReceived* received = nullptr;
};

// Failed on the way out or with not a byte back, on a connection that may have been reused.
bool diedBeforeAnswering(const Transfer& transfer, CURLcode code) {
    // With no byte passed on, the sink is still untouched and can serve a second attempt. The
    // freshConnection flag limits that to one retry per file.
    const bool connectionLost =
        code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING;
    return connectionLost && transfer.bytes == 0 && !transfer.freshConnection;
}

// Each piece goes on to the sink as it comes; returning short ends the transfer.
size_t passPieceOn(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    // The wanted size is an upper limit, which lets the index be asked for with its maximum. With
    // 100 wanted and 90 written, a piece of 16 would make 106, so all of it is refused and the
    // sink stays at 90.
    if (transfer->bytes + bytes > transfer->wanted.size) {
        transfer->tooLarge = true;
        return 0;
    }
    if (Result<void> written = transfer->sink->write(std::string_view(data, bytes)); !written) {
        transfer->sinkFailed = Error{written.error()};
        return 0;
    }
    transfer->bytes += bytes;
    if (transfer->received && *transfer->received) (*transfer->received)(bytes);
    return bytes;
}

CURL* makeEasy(Transfer& transfer, const std::string& url, CurlCertificateCheck& certificateCheck) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, passPieceOn);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // There is no limit on the whole transfer, only on connecting and stalling, so a large file
    // may take as long as it needs while bytes keep coming.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
    // Waits to see whether an open connection can be multiplexed before opening another; over
    // https, HTTP/2 is tried first.
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (certificateCheck.handler)
        certificateCheck.installOn(easy);
    else
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    transfer.easy = easy;
    return easy;
}

Result<void> outcome(const Transfer& transfer, CURLcode code, const CurlCertificateCheck& certificateCheck) {
    // Both of these made passPieceOn return short, which curl reports only as a write error, so
    // the real reason has to be looked at before the code.
    if (transfer.tooLarge) return Error{"larger than the index says"};
    if (transfer.sinkFailed) return *transfer.sinkFailed;
    if (code != CURLE_OK && certificateCheck.refused) return Error{"the server's certificate was refused"};
    if (code != CURLE_OK) return Error{curl_easy_strerror(code)};
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return Error{"HTTP status " + std::to_string(status)};
    return {};
}

} // namespace

HttpContentSource::HttpContentSource(std::string baseAddress,
                                     std::shared_ptr<const CertificateHandler> certificateHandler)
    : baseAddress_(std::move(baseAddress)), certificateHandler_(std::move(certificateHandler)) {
    // A plain pointer into the handler that certificateHandler_ keeps alive for as long as this
    // source.
    certificateCheck_.handler = certificateHandler_.get();
    // curl's global set-up has to come before the first handle is made.
    initialiseCurlOnce();
    while (!baseAddress_.empty() && baseAddress_.back() == '/') baseAddress_.pop_back();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(parallelTransfers));
}

HttpContentSource::~HttpContentSource() {
    curl_multi_cleanup(multi_);
}

std::string HttpContentSource::urlFor(const std::string& name) const {
    // The constructor strips trailing slashes from the base, so one ending in "/data//" gives
    // "/data/a.bin" for "a.bin".
    return baseAddress_ + "/" + name;
}

Result<std::string> HttpContentSource::fetchIndex() {
    std::atomic<bool> never{false};
    Result<std::string> index = Error{"not fetched"};
    // fetchFiles returns only after the file has arrived or failed, so the callbacks may capture
    // locals by reference. The cast below holds because the opener makes nothing but a TextSink.
    fetchFiles(
        {{"catalog.json", maximumIndexBytes}},
        [](const Wanted&) -> Result<std::unique_ptr<Sink>> {
            return std::unique_ptr<Sink>(std::make_unique<TextSink>());
        },
        [&](const Wanted&, std::unique_ptr<Sink> sink, Result<void> fetched) {
            if (fetched)
                index = std::move(static_cast<TextSink&>(*sink).text);
            else
                index = Error{fetched.error()};
        },
        nullptr, never);
    return index;
}

void HttpContentSource::fetchFiles(const std::vector<Wanted>& files, const OpenSink& open,
                                   const FileArrived& arrived, const BytesReceived& received,
                                   const std::atomic<bool>& stop) {
    // The flag is shared by all transfers; left set, a refusal in an earlier call would be given
    // as the reason for a new failure.
    certificateCheck_.refused = false;
    std::deque<Wanted> queue(files.begin(), files.end());
    std::map<CURL*, std::unique_ptr<Transfer>> running;

    while (!queue.empty() || !running.empty()) {
        // Sinks are opened only as slots come free: of 20 files, eight start at once and the ninth
        // waits until one has finished.
        while (!queue.empty() && running.size() < static_cast<size_t>(parallelTransfers)) {
            auto transfer = std::make_unique<Transfer>();
            transfer->wanted = std::move(queue.front());
            queue.pop_front();
            transfer->received = &received;
            Result<std::unique_ptr<Sink>> sink = open(transfer->wanted);
            if (!sink) {
                // A file whose sink cannot be opened is reported at once, with no sink, and takes
                // no slot.
                arrived(transfer->wanted, nullptr, Error{sink.error()});
                continue;
            }
            transfer->sink = std::move(*sink);
            CURL* easy = makeEasy(*transfer, urlFor(transfer->wanted.file), certificateCheck_);
            running.emplace(easy, std::move(transfer));
            curl_multi_add_handle(multi_, easy);
        }
        if (stop) break;
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message does not survive the removal of its handle, so the handle and the result
            // are copied out first.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto found = running.find(easy);
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            running.erase(found);
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            if (diedBeforeAnswering(*transfer, code)) {
                // A connection kept from an earlier download may have been closed by the server while
                // the game was playing; the file is asked for once more on a connection of its own.
                transfer->freshConnection = true;
                CURL* fresh = makeEasy(*transfer, urlFor(transfer->wanted.file), certificateCheck_);
                curl_easy_setopt(fresh, CURLOPT_FRESH_CONNECT, 1L);
                running.emplace(fresh, std::move(transfer));
                curl_multi_add_handle(multi_, fresh);
                continue;
            }
            Result<void> fetched = outcome(*transfer, code, certificateCheck_);
            arrived(transfer->wanted, std::move(transfer->sink), std::move(fetched));
        }
        // Sleeps until a socket has something to do, but for 100 ms at most, so that a stop is
        // noticed soon even when the network is silent.
        if (!running.empty()) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    // After a stop each remaining file is still reported: running ones with their partly filled
    // sinks, queued ones with none.
    for (auto& [easy, transfer] : running) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        arrived(transfer->wanted, std::move(transfer->sink), Error{"stopped"});
    }
    for (const Wanted& wanted : queue) arrived(wanted, nullptr, Error{"stopped"});
}

} // namespace amorelle
