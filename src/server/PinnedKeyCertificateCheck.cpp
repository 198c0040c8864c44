#include "server/PinnedKeyCertificateCheck.h"

#include "platform/Log.h"

#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace amorelle {
namespace {

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

AcceptAllCertificatesSignedWithASpecificKeyPublicKey::AcceptAllCertificatesSignedWithASpecificKeyPublicKey(
    std::string pinnedKey)
    : PUB_KEY(upperCase(std::move(pinnedKey))) {
    if (PUB_KEY.empty()) Log::warning("no pinned server key is set: the game server will not be trusted");
}

std::string AcceptAllCertificatesSignedWithASpecificKeyPublicKey::publicKeyHexOf(
    const std::vector<unsigned char>& certificateData) {
    const unsigned char* cursor = certificateData.data();
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &cursor, static_cast<long>(certificateData.size())), X509_free);
    if (!certificate) return "";
    const X509_PUBKEY* publicKey = X509_get_X509_PUBKEY(certificate.get());
    const unsigned char* keyBytes = nullptr;
    int keyLength = 0;
    X509_ALGOR* algorithm = nullptr;
    if (!publicKey || !X509_PUBKEY_get0_param(nullptr, &keyBytes, &keyLength, &algorithm, publicKey) ||
        keyLength <= 0)
        return "";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(keyLength) * 2);
    for (int i = 0; i < keyLength; ++i) {
        text += hex[keyBytes[i] >> 4];
        text += hex[keyBytes[i] & 15];
    }
    return text;
}

bool AcceptAllCertificatesSignedWithASpecificKeyPublicKey::ValidateCertificate(
    const std::vector<unsigned char>& certificateData) const {
    if (PUB_KEY.empty()) return false;
    return publicKeyHexOf(certificateData) == PUB_KEY;
}

} // namespace amorelle
