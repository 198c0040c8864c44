#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace amorelle {

// One request through the browser's fetch (Emscripten's fetch API).
struct FetchOrder {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::string contentType;
    uint32_t timeoutMilliseconds = 0;
};

struct FetchAnswer {
    // No answer at all: no connection, a time-out, a request the browser refused.
    bool networkError = false;
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Main thread only: starts the request and returns; done runs on the main thread, from the browser's
// event loop, once the answer is in.
void startFetch(FetchOrder order, std::function<void(FetchAnswer)> done);

// Any thread but the main one: the same request started on the main thread, waited for here. Gives a
// network error at once when stop is set; the answer that comes later is dropped.
FetchAnswer fetchFromWorker(FetchOrder order, const std::atomic<bool>& stop);

// Several requests at once from a worker, each answer handed to arrived (on this thread) as it comes.
void fetchAllFromWorker(std::vector<FetchOrder> orders, size_t atOnce,
                        const std::function<void(size_t index, FetchAnswer)>& arrived,
                        const std::atomic<bool>& stop);

// The form encoding of a field's value: everything but letters, digits and -._~ as %XX.
std::string formEncoded(std::string_view text);

} // namespace amorelle
