#pragma once

#include <vector>

namespace amorelle {

// Decides whether a server may be talked to, from its leaf certificate (DER bytes). It is asked
// during the TLS handshake, on a worker thread, before any byte of the request is sent.
class CertificateHandler {
public:
    virtual ~CertificateHandler() = default;
    virtual bool ValidateCertificate(const std::vector<unsigned char>& certificateData) const = 0;
};

} // namespace amorelle
