#pragma once

#include <cstdint>
#include <string>

namespace amorelle {

// The speaker's face while a line is shown; Default shows no emotion overlay.
enum class DialogueEmotion : int32_t {
    Default = 0,
    Happy = 1,
    Sad = 2,
    Surprised = 3,
    Fear = 4,
    Angry = 5,
    Thinked = 6,
};

struct DialogueReplica {
    // The key of the line in the episode text table, not the shown text.
    std::string replicaTex = "Replica...";
    DialogueEmotion emotion = DialogueEmotion::Default;
};

} // namespace amorelle
