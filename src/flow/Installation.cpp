#include "flow/Installation.h"

namespace amorelle {

InstallationLinks& InstallationLinks::current() {
    static InstallationLinks links;
    return links;
}

std::string applicationVersion() {
    return AMORELLE_VERSION;
}

} // namespace amorelle
