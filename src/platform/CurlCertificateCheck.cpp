#include "platform/CurlCertificateCheck.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace amorelle {
namespace {

// The handler decides from the leaf alone. A refusal ends the handshake before the request is sent.
int checkLeafCertificate(X509_STORE_CTX* store, void* userData) {
    auto* check = static_cast<CurlCertificateCheck*>(userData);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    bool accepted = false;
    if (leaf) {
        unsigned char* der = nullptr;
        const int length = i2d_X509(leaf, &der);
        if (length > 0)
            accepted = check->handler->ValidateCertificate(std::vector<unsigned char>(der, der + length));
        OPENSSL_free(der);
    }
    if (!accepted) {
        check->refused = true;
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    }
    return accepted ? 1 : 0;
}

CURLcode installOnContext(CURL*, void* sslContext, void* userData) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, checkLeafCertificate, userData);
    return CURLE_OK;
}

} // namespace

void CurlCertificateCheck::installOn(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // The handler takes the place of the usual chain and name checks.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, installOnContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
}

} // namespace amorelle
