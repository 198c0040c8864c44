#pragma once

namespace amorelle {

// Parses the command line, sets up the data directory and log, and runs the game loop.
int runApplication(int argc, char** argv);

} // namespace amorelle
