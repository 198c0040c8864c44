#pragma once

#include <functional>

namespace amorelle {

class Engine;

// Called with the run's engine after every frame of a run with neither window nor terminal: how a test
// acts between the frames of the whole program.
using FrameHook = std::function<void(Engine&)>;

// Parses the command line, sets up the data directory and log, and runs the game loop.
int runApplication(int argc, char** argv, const FrameHook& afterFrame = {});

} // namespace amorelle
