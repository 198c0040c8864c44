/*
 * Starts Xvfb as a child process, learns its display number over a pipe, and stops and reaps it on
 * destruction; while no number has come, display_ is empty and use() refuses.
 */
#include "support/VirtualDisplay.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace amorelle::testing {

VirtualDisplay::VirtualDisplay() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeEnds[0]);
        const std::string fd = std::to_string(pipeEnds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x2048x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // Were this end left open here, the read below would get no end of file from a child that
    // died.
    close(pipeEnds[1]);
    // A bounded wait for the server to come up.
    pollfd ready{pipeEnds[0], POLLIN, 0};
    std::string number;
    while (pid_ > 0 && poll(&ready, 1, 15000) > 0) {
        char c;
        // When exec fails, the child's exit closes the pipe and the number stays empty.
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(pipeEnds[0]);
    if (!number.empty()) display_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool VirtualDisplay::use() const {
    if (display_.empty()) return false;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

} // namespace amorelle::testing
