/*
 * Supplies the installed links, or one shared empty set, and the build's version string.
 */
#include "flow/Installation.h"

namespace amorelle {

const InstallationLinks& InstallationLinks::current() {
    static const InstallationLinks none;
    return installed ? *installed : none;
}

std::string applicationVersion() {
    return AMORELLE_VERSION;
}

} // namespace amorelle
