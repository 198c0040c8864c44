#pragma once

#include "platform/HttpClient.h"

#include <memory>
#include <string>
#include <vector>

namespace amorelle {

// Trusts the game server by its public key alone: a certificate is accepted when the RSA public
// key it carries (PKCS#1 DER, the content of its public-key bit string) written as uppercase
// hexadecimal equals the pinned key. The key is an installation setting, never built in.
class AcceptAllCertificatesSignedWithASpecificKeyPublicKey final : public CertificateHandler {
public:
    explicit AcceptAllCertificatesSignedWithASpecificKeyPublicKey(std::string pinnedKey);

    // Runs on the HTTP client's worker thread; the object does not change after construction.
    bool ValidateCertificate(const std::vector<unsigned char>& certificateData) const override;

    // The certificate's key as compared, or "" when the bytes hold no certificate with a key.
    static std::string publicKeyHexOf(const std::vector<unsigned char>& certificateData);

    const std::string PUB_KEY;
};

// The check for content downloads. Content the game server publishes itself (https on the server's
// own host and port) is trusted by the pinned key, as the server is; content on any other host gets
// none, so the usual chain and name checks apply.
std::shared_ptr<const CertificateHandler> contentCertificateCheck(const std::string& contentLocation,
                                                                  const std::string& serverAddress,
                                                                  const std::string& pinnedKey);

} // namespace amorelle
