#pragma once

#include "server/wire/WireRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace amorelle {

// The remote configuration ("confa.cnf"), fetched once a run, and the contest it announces. A failed
// fetch counts as fetched, with nothing: the run goes on without advertisements or a contest. Times
// are server Unix seconds.
class RemoteConfiguration {
public:
    const std::optional<ProtoConfig>& confaDic() const { return config_; }
    bool confGetted() const { return fetched_; }
    // When the contest announcement was last closed.
    int64_t lastViewedPopap() const { return lastViewed_; }

    void fetched(std::optional<ProtoConfig> config) {
        fetched_ = true;
        config_ = std::move(config);
    }
    void announcementClosedAt(int64_t at) { lastViewed_ = at; }

    // Seconds until the contest's results; -1 without a configuration.
    int64_t secondsToContest(int64_t now) const { return config_ ? config_->k - now : -1; }
    // The strip on the bonus screen: 1 while the contest runs, 2 once its results are out, -1 for none.
    int32_t contestStrip(int64_t now) const;
    // The announcement comes back a day after it was last closed, while the contest runs.
    bool announcementDue(int64_t now) const;
    // The contest page, or the results page from the strip once the results are out.
    std::optional<std::string> contestAddress(bool fromStrip, int64_t now) const;

private:
    std::optional<ProtoConfig> config_;
    bool fetched_ = false;
    int64_t lastViewed_ = 0;
};

} // namespace amorelle
