/*
 * Keeps the newest 300 shown entries of one episode, whether added one by one or brought back from
 * a save.
 */
#include "story/LineHistory.h"

namespace amorelle {

void LineHistory::restart(int32_t episode) {
    episode_ = episode;
    entries_.clear();
}

void LineHistory::resume(int32_t episode, int32_t savedEpisode, std::vector<ShownLine> saved) {
    restart(episode);
    if (savedEpisode != episode) return;
    entries_ = std::move(saved);
    // Of 305 saved entries the first 5 go.
    if (entries_.size() > limit) entries_.erase(entries_.begin(), entries_.end() - static_cast<long>(limit));
}

void LineHistory::add(ShownLine shown) {
    if (!entries_.empty() && entries_.back() == shown) return;
    entries_.push_back(shown);
    if (entries_.size() > limit) entries_.erase(entries_.begin());
}

} // namespace amorelle
