#pragma once

#include "platform/HttpClient.h"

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

} // namespace amorelle
