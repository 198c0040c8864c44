#include "platform/web/WebContentSource.h"

#include "platform/Sha256.h"
#include "platform/web/WebFetch.h"

namespace amorelle {
namespace {

Result<std::string> outcome(FetchAnswer answer, uint64_t expectedSize) {
    if (answer.networkError) return Error{"no answer from the content server"};
    if (answer.status != 200) return Error{"HTTP status " + std::to_string(answer.status)};
    if (expectedSize && answer.body.size() > expectedSize) return Error{"larger than the index says"};
    return std::move(answer.body);
}

} // namespace

Result<std::string> WebContentSource::fetchIndex() {
    std::atomic<bool> never{false};
    FetchOrder order;
    // The index changes when content is published: always asked of the server, never the browser's cache.
    order.url = urlFor("catalog.json");
    return outcome(fetchFromWorker(std::move(order), never), 0);
}

void WebContentSource::fetchFiles(const std::vector<Wanted>& files, const OpenSink& open,
                                  const FileArrived& arrived, const BytesReceived& received,
                                  const std::atomic<bool>& stop) {
    std::vector<FetchOrder> orders;
    std::vector<const Wanted*> asked;
    for (const Wanted& wanted : files) {
        // Only names that are hashes become addresses, as with the folder source.
        if (!isSha256Hex(wanted.file)) {
            arrived(wanted, nullptr, Error{"not a content file name"});
            continue;
        }
        FetchOrder order;
        order.url = urlFor(wanted.file);
        orders.push_back(std::move(order));
        asked.push_back(&wanted);
    }
    // The browser hands a file over whole; it goes to its sink as soon as it is in.
    fetchAllFromWorker(
        std::move(orders), parallelTransfers,
        [&](size_t index, FetchAnswer answer) {
            const Wanted& wanted = *asked[index];
            if (stop) return arrived(wanted, nullptr, Error{"stopped"});
            Result<std::string> bytes = outcome(std::move(answer), wanted.size);
            if (!bytes) return arrived(wanted, nullptr, Error{bytes.error()});
            Result<std::unique_ptr<Sink>> sink = open(wanted);
            if (!sink) return arrived(wanted, nullptr, Error{sink.error()});
            if (received) received(bytes->size());
            Result<void> written = (*sink)->write(*bytes);
            arrived(wanted, std::move(*sink), std::move(written));
        },
        stop);
}

} // namespace amorelle
