#pragma once

#include "platform/CertificateHandler.h"

// libcurl's own spelling of its easy handle, so this header need not pull curl in.
using CURL = void;

namespace amorelle {

// Puts a certificate handler in place of OpenSSL's chain and name checks for one libcurl transfer.
// The transfer then speaks https only, and every connection it opens makes a full handshake, since
// a resumed session would skip the handler.
struct CurlCertificateCheck {
    const CertificateHandler* handler = nullptr;
    // Set during the handshake when the handler turned the server down.
    bool refused = false;

    // The check must stay where it is until the transfer has ended.
    void installOn(CURL* easy);
};

} // namespace amorelle
