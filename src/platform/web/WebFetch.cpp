/*
 * Sends requests through Emscripten's fetch API on the main thread and lets worker threads wait
 * for the answers. startFetch gives the browser a heap object that finished takes back, on success
 * and on error alike. A worker goes through fetchAllFromWorker, which posts each order to the main
 * thread and collects the answers from a locked list shared with it. The callbacks of a worker's
 * requests therefore run on that worker, while those of startFetch run on the main thread.
 */
#include "platform/web/WebFetch.h"

#include "platform/HttpClient.h"

#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace amorelle {
namespace {

// The body and header pointers given to the browser point into this order, so the object stays in
// one place on the heap until finished deletes it.
struct InFlight {
    FetchOrder order;
    std::function<void(FetchAnswer)> done;
    // Name, value, then a closing null: the list form the fetch API reads.
    std::vector<const char*> headerPointers;
};

FetchAnswer answerOf(emscripten_fetch_t* fetch) {
    FetchAnswer answer;
    answer.status = fetch->status;
    // Status 0 means that no HTTP response came. A 404 is still an answer, with its body and
    // headers.
    answer.networkError = fetch->status == 0;
    if (!answer.networkError && fetch->data && fetch->numBytes > 0)
        answer.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    if (const size_t length = emscripten_fetch_get_response_headers_length(fetch); length > 0) {
        // One byte more than the length, for the terminating zero the API writes; the resize below
        // drops it.
        std::string raw(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
        raw.resize(length);
        size_t start = 0;
        // A last line without a newline ends at raw.size(). For "a: 1\nb: 2" the ends are 4 and 9,
        // and start becomes 10, which stops the loop.
        while (start < raw.size()) {
            size_t end = raw.find('\n', start);
            if (end == std::string::npos) end = raw.size();
            if (auto field = headerField(std::string_view(raw).substr(start, end - start)))
                answer.headers.push_back(std::move(*field));
            start = end + 1;
        }
    }
    return answer;
}

void finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<InFlight> inFlight(static_cast<InFlight*>(fetch->userData));
    FetchAnswer answer = answerOf(fetch);
    // Closing frees the browser's data, so it comes after answerOf has copied what it needs.
    emscripten_fetch_close(fetch);
    inFlight->done(std::move(answer));
}

// What a worker waits on: filled on the main thread, read on the worker.
struct Waiting {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<size_t, FetchAnswer>> answers;
};

struct StartOnMain {
    FetchOrder order;
    size_t index;
    // Shared, so an answer that comes after the worker has left still has a list to land in.
    std::shared_ptr<Waiting> waiting;
};

// Runs on the main thread and owns its argument. The callback copies index and waiting because the
// argument is deleted when this returns, before the answer is in.
void startOnMain(void* argument) {
    std::unique_ptr<StartOnMain> start(static_cast<StartOnMain*>(argument));
    startFetch(std::move(start->order), [index = start->index, waiting = start->waiting](FetchAnswer answer) {
        std::lock_guard lock(waiting->mutex);
        waiting->answers.emplace_back(index, std::move(answer));
        waiting->arrived.notify_all();
    });
}

} // namespace

void startFetch(FetchOrder order, std::function<void(FetchAnswer)> done) {
    auto inFlight = std::make_unique<InFlight>(InFlight{std::move(order), std::move(done), {}});
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    // The last byte stays zero from emscripten_fetch_attr_init, so a method name that is too long
    // is cut but still terminated.
    std::strncpy(attributes.requestMethod, inFlight->order.method.c_str(),
                 sizeof attributes.requestMethod - 1);
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = inFlight->order.timeoutMilliseconds;
    if (!inFlight->order.contentType.empty()) {
        inFlight->headerPointers = {"Content-Type", inFlight->order.contentType.c_str(), nullptr};
        attributes.requestHeaders = inFlight->headerPointers.data();
    }
    if (inFlight->order.method != "GET") {
        attributes.requestData = inFlight->order.body.data();
        attributes.requestDataSize = inFlight->order.body.size();
    }
    attributes.onsuccess = finished;
    attributes.onerror = finished;
    attributes.userData = inFlight.get();
    // The address is copied and ownership given up before the call, because from then on finished
    // may delete the object.
    const std::string url = inFlight->order.url;
    inFlight.release();
    emscripten_fetch(&attributes, url.c_str());
}

// Calls arrived once for every index, with the answer or with a network error. atOnce must be
// above 0, or no order is ever started.
void fetchAllFromWorker(std::vector<FetchOrder> orders, size_t atOnce,
                        const std::function<void(size_t index, FetchAnswer)>& arrived,
                        const std::atomic<bool>& stop) {
    auto waiting = std::make_shared<Waiting>();
    std::vector<bool> done(orders.size(), false);
    size_t started = 0, answered = 0;
    while (answered < orders.size()) {
        // Keeps at most atOnce requests out. With 20 orders and atOnce 8, eight start; once 3 are
        // answered, 8 - 3 = 5 are out and three more start.
        while (started < orders.size() && started - answered < atOnce) {
            auto* start = new StartOnMain{std::move(orders[started]), started, waiting};
            emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, startOnMain, start);
            ++started;
        }
        std::vector<std::pair<size_t, FetchAnswer>> ready;
        {
            std::unique_lock lock(waiting->mutex);
            // Woken now and then to see the stop flag: the main thread cannot cancel a wait.
            waiting->arrived.wait_for(lock, std::chrono::milliseconds(100),
                                      [&] { return !waiting->answers.empty(); });
            // The whole batch is taken under the lock, so arrived runs without it and the main
            // thread can go on adding answers. After a time-out the batch is empty.
            ready.swap(waiting->answers);
        }
        for (auto& [index, answer] : ready) {
            ++answered;
            done[index] = true;
            arrived(index, std::move(answer));
        }
        if (stop) break;
    }
    // What is still out is given up: its answers land in the shared waiting list nobody reads.
    for (size_t index = 0; index < orders.size(); ++index) {
        if (done[index]) continue;
        FetchAnswer none;
        none.networkError = true;
        arrived(index, std::move(none));
    }
}

// The result starts as a network error and is replaced when arrived is called. Capturing it by
// reference works because that call happens on this thread before fetchAllFromWorker returns.
FetchAnswer fetchFromWorker(FetchOrder order, const std::atomic<bool>& stop) {
    FetchAnswer result;
    result.networkError = true;
    std::vector<FetchOrder> orders;
    orders.push_back(std::move(order));
    fetchAllFromWorker(
        std::move(orders), 1, [&](size_t, FetchAnswer answer) { result = std::move(answer); }, stop);
    return result;
}

std::string formEncoded(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // Works on bytes, unsigned so that the shift below gives an index from 0 to 15. A space (0x20)
    // becomes %20, and a two-byte UTF-8 letter such as C3 A9 becomes %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(hexDigits[c >> 4]);
            encoded.push_back(hexDigits[c & 0xF]);
        }
    }
    return encoded;
}

} // namespace amorelle
