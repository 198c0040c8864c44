#pragma once

#include "platform/ContentSource.h"
#include "platform/CurlCertificateCheck.h"

#include <memory>
#include <string>

// libcurl's own spelling of its multi handle, so this header need not pull curl in.
using CURLM = void;

namespace amorelle {

// Downloads content with libcurl's multi interface: several transfers at once over connections
// that stay open from one request to the next (multiplexed when the server speaks HTTP/2).
class HttpContentSource : public ContentSource {
public:
    static constexpr int parallelTransfers = 8;

    // With a certificate handler the source speaks https only and trusts the server the handler
    // accepts (the game server's pinned key); without one, the usual chain and name checks apply.
    explicit HttpContentSource(std::string baseAddress,
                               std::shared_ptr<const CertificateHandler> certificateHandler = nullptr);
    ~HttpContentSource() override;
    HttpContentSource(const HttpContentSource&) = delete;
    HttpContentSource& operator=(const HttpContentSource&) = delete;

    Result<std::string> fetchIndex() override;
    void fetchFiles(const std::vector<Wanted>& files, const OpenSink& open, const FileArrived& arrived,
                    const BytesReceived& received, const std::atomic<bool>& stop) override;

private:
    std::string urlFor(const std::string& name) const;

    std::string baseAddress_;
    std::shared_ptr<const CertificateHandler> certificateHandler_;
    // One for every transfer: connections are shared between them, and all trust the same server.
    CurlCertificateCheck certificateCheck_;
    CURLM* multi_;
};

} // namespace amorelle
