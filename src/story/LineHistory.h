#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace amorelle {

// One thing the reader saw: a line of a line node, the question of a choice, or the answer picked.
// Kept as places in the episode's graph, so the history is told in whatever language is chosen when
// it is read.
struct ShownLine {
    enum class Kind : uint8_t { Line = 0, Question = 1, Answer = 2 };
    Kind kind = Kind::Line;
    int32_t node = 0;
    // The line's index in its node, or the answer's option; 0 for a question.
    int32_t index = 0;

    bool operator==(const ShownLine&) const = default;
};

// The backlog of one episode: what was shown, in order, the oldest dropped past a limit. Showing the
// same thing twice in a row (a resume shows the line it stopped at again) counts once.
class LineHistory {
public:
    static constexpr size_t limit = 300;

    int32_t episode() const { return episode_; }
    const std::vector<ShownLine>& entries() const { return entries_; }

    // A new episode (or the same one from its start) begins with an empty history.
    void restart(int32_t episode);
    // The record's history, when it is of this episode; else an empty one for it.
    void resume(int32_t episode, int32_t savedEpisode, std::vector<ShownLine> saved);
    void add(ShownLine shown);

private:
    int32_t episode_ = 0;
    std::vector<ShownLine> entries_;
};

} // namespace amorelle
