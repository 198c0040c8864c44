#pragma once

#include <string>
#include <vector>

namespace amorelle {
class Engine;
}

namespace amorelle::testing {

// What the frame's text faults are, one line each, read from the draw list: a text whose drawn lines
// leave its box, a word broken inside, two texts of one canvas drawn into each other.
std::vector<std::string> layoutFaults(Engine& engine);

} // namespace amorelle::testing
