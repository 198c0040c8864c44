/*
 * Accepts a TLS certificate by comparing its public key with a pinned one. The constructor stores
 * the pinned key in upper case, publicKeyHexOf() writes a certificate's key in the same form, and
 * ValidateCertificate() compares the two texts exactly. contentCertificateCheck() gives out this
 * check when content and server share one https origin, and null otherwise.
 */
#include "server/PinnedKeyCertificateCheck.h"

#include "platform/Log.h"

#ifndef __EMSCRIPTEN__
#include <openssl/x509.h>
#endif

#include <algorithm>
#include <cctype>
#include <memory>

namespace amorelle {
namespace {

std::string upperCase(std::string text) {
    // The parameter is unsigned char because std::toupper is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// "HTTPS://HOST:PORT" of an https address (case does not matter in either), with the default port
// written out; "" for anything else.
std::string httpsOrigin(const std::string& address) {
    const std::string upper = upperCase(address.substr(0, address.find('/', 8)));
    // A size of 8 means that no host follows the scheme.
    if (!upper.starts_with("HTTPS://") || upper.size() == 8) return "";
    const std::string authority = upper.substr(8);
    // A user name before the host would let another host look like ours.
    if (authority.find('@') != std::string::npos) return "";
    // A bracketed IPv6 host contains colons itself, so the search for a port starts at its closing
    // bracket: "[::1]" gets the default port, "[::1]:8443" keeps its own.
    const bool hasPort =
        authority.find(':', authority.starts_with("[") ? authority.find(']') : 0) != std::string::npos;
    return upper + (hasPort ? "" : ":443");
}

} // namespace

std::shared_ptr<const CertificateHandler> contentCertificateCheck(const std::string& contentLocation,
                                                                  const std::string& serverAddress,
                                                                  const std::string& pinnedKey) {
    const std::string origin = httpsOrigin(contentLocation);
    // The empty test is needed because two addresses that are not https both give "" and would
    // compare as equal.
    if (origin.empty() || origin != httpsOrigin(serverAddress)) return nullptr;
    return std::make_shared<AcceptAllCertificatesSignedWithASpecificKeyPublicKey>(pinnedKey);
}

AcceptAllCertificatesSignedWithASpecificKeyPublicKey::AcceptAllCertificatesSignedWithASpecificKeyPublicKey(
    std::string pinnedKey)
    : PUB_KEY(upperCase(std::move(pinnedKey))) {
#ifndef __EMSCRIPTEN__
    if (PUB_KEY.empty()) Log::warning("no pinned server key is set: the game server will not be trusted");
#endif
}

std::string AcceptAllCertificatesSignedWithASpecificKeyPublicKey::publicKeyHexOf(
    const std::vector<unsigned char>& certificateData) {
#ifdef __EMSCRIPTEN__
    // In the browser no certificate reaches the game: the browser's own TLS decides, trusting the
    // page's HTTPS origin, and a page cannot pin a key.
    (void)certificateData;
    return "";
#else
    const unsigned char* cursor = certificateData.data();
    // d2i_X509 advances the pointer it is given, hence the separate cursor. The new X509 belongs
    // to the unique_ptr, which frees it on every return below.
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &cursor, static_cast<long>(certificateData.size())), X509_free);
    if (!certificate) return "";
    const X509_PUBKEY* publicKey = X509_get_X509_PUBKEY(certificate.get());
    const unsigned char* keyBytes = nullptr;
    int keyLength = 0;
    X509_ALGOR* algorithm = nullptr;
    // keyBytes points into the certificate and is not freed here, so it must be read while
    // certificate is alive.
    if (!publicKey || !X509_PUBKEY_get0_param(nullptr, &keyBytes, &keyLength, &algorithm, publicKey) ||
        keyLength <= 0)
        return "";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(keyLength) * 2);
    for (int i = 0; i < keyLength; ++i) {
        // High half first: the byte 0x3A becomes "3A". The digits are upper case to match PUB_KEY.
        text += hex[keyBytes[i] >> 4];
        text += hex[keyBytes[i] & 15];
    }
    return text;
#endif
}

bool AcceptAllCertificatesSignedWithASpecificKeyPublicKey::ValidateCertificate(
    const std::vector<unsigned char>& certificateData) const {
    // publicKeyHexOf() gives "" for bytes it cannot read, which would equal an unset key and be
    // accepted without this test.
    if (PUB_KEY.empty()) return false;
    return publicKeyHexOf(certificateData) == PUB_KEY;
}

} // namespace amorelle
