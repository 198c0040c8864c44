#pragma once

#include <functional>

namespace amorelle {

class Engine;

// Called with the run's engine after every frame of a run with neither window nor terminal: how a test
// acts between the frames of the whole program.
using FrameHook = std::function<void(Engine&)>;

// Parses the command line, sets up the data directory and log, and runs the game loop. The hook is
// handed by pointer: in the browser the main loop leaves this call by a thrown unwind that must not
// pass a temporary to destroy in main(), or the stack the running game lives on is given back.
int runApplication(int argc, char** argv, const FrameHook* afterFrame = nullptr);

} // namespace amorelle
