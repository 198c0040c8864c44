#pragma once

#include "persistence/EpisodeData.h"
#include "story/StoryServices.h"

#include <string_view>

namespace amorelle::testing {

// A progress record the test keeps and hands to the story through its interface, as the game hands
// the record of the episode it prepared.
class KeptProgress final : public StoryProgress {
public:
    explicit KeptProgress(std::string_view novel) : kept(novel) {}
    EpisodeData* record() override { return &kept; }

    EpisodeData kept;
};

} // namespace amorelle::testing
