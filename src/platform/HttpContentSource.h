#pragma once

#include "platform/ContentSource.h"

#include <string>

// libcurl's own spelling of its multi handle, so this header need not pull curl in.
typedef void CURLM;

namespace amorelle {

// Downloads content with libcurl's multi interface: several transfers at once over connections
// that stay open from one request to the next (multiplexed when the server speaks HTTP/2).
class HttpContentSource : public ContentSource {
public:
    static constexpr int parallelTransfers = 8;

    explicit HttpContentSource(std::string baseAddress);
    ~HttpContentSource() override;
    HttpContentSource(const HttpContentSource&) = delete;
    HttpContentSource& operator=(const HttpContentSource&) = delete;

    Result<std::string> fetchIndex() override;
    void fetchFiles(const std::vector<Wanted>& files, const FileArrived& arrived,
                    const BytesReceived& received, const std::atomic<bool>& stop) override;

private:
    std::string urlFor(const std::string& name) const;

    std::string baseAddress_;
    CURLM* multi_;
};

} // namespace amorelle
