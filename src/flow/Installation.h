#pragma once

#include "platform/Global.h"

#include <string>

namespace amorelle {

// The addresses the game's windows open: installation settings, installed by the application from
// its configuration before the first scene.
struct InstallationLinks {
    std::string microblogPage;
    std::string vkPage;
    std::string photoPage;
    std::string facebookPage;
    std::string termsOfUse;
    std::string privacyPolicy;
    std::string feedbackEmail;
    // The game's page in its store: where an update comes from, and what an invitation links to.
    std::string storePage;

    static constexpr Global<InstallationLinks> installed{};
    // The installed links; a run that installed none (a test, a tool) opens empty addresses.
    static const InstallationLinks& current();
};

// The game's version as the build names it.
std::string applicationVersion();

} // namespace amorelle
