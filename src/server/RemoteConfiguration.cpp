/*
 * Answers questions about the contest from the stored configuration and the time the caller passes
 * in, without changing either.
 */
#include "server/RemoteConfiguration.h"

namespace amorelle {
namespace {

constexpr int64_t announcementPauseSeconds = 86400;

} // namespace

int32_t RemoteConfiguration::contestStrip(int64_t now) const {
    if (!config_ || !config_->ka) return -1;
    // At exactly the results time the difference is 0 and already gives 2.
    return secondsToContest(now) <= 0 ? 2 : 1;
}

bool RemoteConfiguration::announcementDue(int64_t now) const {
    if (!config_ || !config_->ka) return false;
    // The pause must be exceeded: closed at 1000, the announcement is due from 87401.
    return secondsToContest(now) > 0 && now - lastViewed_ > announcementPauseSeconds;
}

std::optional<std::string> RemoteConfiguration::contestAddress(bool fromStrip, int64_t now) const {
    if (!config_) return std::nullopt;
    return fromStrip && secondsToContest(now) <= 0 ? config_->r : config_->l;
}

} // namespace amorelle
