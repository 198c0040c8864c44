/*
 * Makes a self-signed key and certificate once, and turns the certificate on disk into the
 * hexadecimal text of its public key. certificateFilesIn names the two paths, ensureCertificate
 * fills them, and pinnedKeyOf reads the certificate back, so a certificate must exist before it is
 * called. The new pair is built in memory and reaches the disk only in the two writes at the end.
 */
#include "Certificate.h"

#include "Files.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace amorelle::gameserver {
namespace {

// One deleter covers four OpenSSL types by overload, so an early return releases whatever was made
// so far.
struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// The pointer looks into the BIO's own memory, so the text is copied out while the BIO still
// lives.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(length));
}

} // namespace

CertificateFiles certificateFilesIn(const std::filesystem::path& dataDir) {
    return {dataDir / "server-cert.pem", dataDir / "server-key.pem"};
}

// If either file is missing, both are made anew, since a key and a certificate fit only each
// other.
Result<void> ensureCertificate(const CertificateFiles& files) {
    std::error_code error;
    if (std::filesystem::exists(files.certificate, error) && std::filesystem::exists(files.privateKey, error))
        return {};
    std::unique_ptr<EVP_PKEY, Free> key(EVP_RSA_gen(2048));
    std::unique_ptr<X509, Free> certificate(X509_new());
    if (!key || !certificate) return Error{"cannot make an RSA key"};
    // Versions count from zero here: 2 means X.509 v3, which the extension added below needs.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 60L * 60 * 24 * 3650);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Free> names(
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1"));
    if (names) X509_add_ext(certificate.get(), names.get(), -1);
    if (!X509_sign(certificate.get(), key.get(), EVP_sha256())) return Error{"cannot sign the certificate"};

    std::unique_ptr<BIO, Free> keyPem(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, Free> certificatePem(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_X509(certificatePem.get(), certificate.get());
    mode_t previous = umask(077); // the key file is born private, never readable by others
    // The key goes first: if the certificate's write then fails in a fresh directory, the next
    // call finds the pair incomplete and makes both again.
    auto keyWritten = writeFileAtomically(files.privateKey, bioText(keyPem.get()));
    umask(previous);
    if (!keyWritten) return keyWritten;
    return writeFileAtomically(files.certificate, bioText(certificatePem.get()));
}

Result<std::string> pinnedKeyOf(const std::filesystem::path& certificatePath) {
    auto pem = readFile(certificatePath);
    if (!pem) return Error{pem.error()};
    std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
    std::unique_ptr<X509, Free> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate) return Error{certificatePath.string() + " holds no certificate"};
    // Borrowed from the certificate, so it is not freed here.
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());
    if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_RSA) return Error{"the certificate's key is not RSA"};
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PublicKey allocates the buffer itself; OPENSSL_free below releases
    // it.
    int length = i2d_PublicKey(key, &der); // PKCS#1 RSAPublicKey: the bit string's content
    if (length <= 0) return Error{"cannot encode the public key"};
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < length; ++i) {
        // High half first: the byte 0x3F becomes "3", then "F".
        text += hex[der[i] >> 4];
        text += hex[der[i] & 15];
    }
    OPENSSL_free(der);
    return text;
}

} // namespace amorelle::gameserver
