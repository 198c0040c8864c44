#pragma once

#include <string>
#include <sys/types.h>

namespace amorelle::testing {

// A private X server for one test program: Xvfb picks a free display itself and tells us its number.
// Mesa's software OpenGL (llvmpipe) serves it, so the GPU renderer can be tried with no graphics card.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb did not start.
    const std::string& display() const { return display_; }
    // Points SDL at this display (DISPLAY and SDL_VIDEODRIVER); false when there is none.
    bool use() const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace amorelle::testing
