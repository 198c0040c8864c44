#pragma once

#include "server/wire/Result.h"

#include <filesystem>
#include <string>

namespace amorelle::gameserver {

struct CertificateFiles {
    std::filesystem::path certificate; // PEM
    std::filesystem::path privateKey;  // PEM, readable by the owner only
};

CertificateFiles certificateFilesIn(const std::filesystem::path& dataDir);

// Makes a self-signed RSA 2048 certificate for localhost when the data directory has none; an
// existing one is kept, so the pinned key of installed games stays valid.
Result<void> ensureCertificate(const CertificateFiles& files);

// The key the game pins: the DER encoding of the certificate's RSA public key (modulus and
// exponent) in upper-case hexadecimal.
Result<std::string> pinnedKeyOf(const std::filesystem::path& certificate);

} // namespace amorelle::gameserver
