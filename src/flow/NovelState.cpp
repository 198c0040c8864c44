/*
 * Keeps the novel's name and its episode counter in step: a change of novel drops the counter
 * pointer, episodeCounter binds it again, and until then both comparisons below answer false.
 */
#include "flow/NovelState.h"

namespace amorelle {
namespace {

constexpr const char* episodeGroup = "_LastEpisodeIndex";

} // namespace

IntSaveData& NovelState::episodeCounterOf(DataKeeper& counters, const std::string& novelName) {
    IntSaveData& counter = counters.getData(novelName, episodeGroup);
    if (counter.data() == 0) counter.setData(1);
    return counter;
}

void NovelState::selected(std::shared_ptr<SpritedDescriptionNovel> novel) {
    info_ = std::move(novel);
    if (!info_) return;
    name_ = "n" + info_->Id();
    counter_ = nullptr;
}

void NovelState::preparing(const std::string& novelName) {
    // Preparing the same novel again keeps the bound counter; going from n3 to n7 drops it.
    if (name_ != novelName) counter_ = nullptr;
    name_ = novelName;
}

IntSaveData& NovelState::episodeCounter(DataKeeper& counters) {
    if (!counter_) counter_ = &episodeCounterOf(counters, name_);
    return *counter_;
}

bool NovelState::isWaitNewSerias(int language) const {
    // With 5 episodes available, a counter of 5 gives false and 6 gives true.
    return info_ && counter_ && info_->episodesAvailable(language) < counter_->data();
}

bool NovelState::isEndOfCurrentNovel() const {
    return info_ && counter_ && info_->EndNovel() < counter_->data();
}

} // namespace amorelle
