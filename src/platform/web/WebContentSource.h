#pragma once

#include "platform/ContentSource.h"

#include <string>

namespace amorelle {

// Content from an HTTP(S) address through the browser's fetch: the requests are made on the main
// thread, the catalogue's worker waits for their answers.
class WebContentSource final : public ContentSource {
public:
    static constexpr size_t parallelTransfers = 8;

    explicit WebContentSource(std::string baseAddress) : baseAddress_(std::move(baseAddress)) {
        while (!baseAddress_.empty() && baseAddress_.back() == '/') baseAddress_.pop_back();
    }

    Result<std::string> fetchIndex() override;
    void fetchFiles(const std::vector<Wanted>& files, const OpenSink& open, const FileArrived& arrived,
                    const BytesReceived& received, const std::atomic<bool>& stop) override;

private:
    std::string urlFor(const std::string& name) const { return baseAddress_ + "/" + name; }
    std::string baseAddress_;
};

} // namespace amorelle
