#include "platform/Canvas.h"
#include "platform/FileIO.h"
#include "platform/GameWindow.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "support/TempDataDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMORELLE_HAS_LSAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define AMORELLE_HAS_LSAN 1
#endif
#ifdef AMORELLE_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace amorelle {
namespace {

// A private X server for one test: Xvfb picks a free display itself and tells us its number.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1024x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // A bounded wait for the server to come up.
        pollfd ready{pipeEnds[0], POLLIN, 0};
        std::string number;
        while (pid_ > 0 && poll(&ready, 1, 15000) > 0) {
            char c;
            if (read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(pipeEnds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(GameWindow, RunsFramesUnderXvfbAndTakesAScreenshot) {
    VirtualDisplay server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start (the xvfb package installs it)";
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

#ifdef AMORELLE_HAS_LSAN
    // The X11 client libraries SDL loads keep a few blocks until the process ends; they are not ours.
    __lsan::ScopedDisabler xlibAllocations;
#endif
    auto window = GameWindow::open("Amorelle test");
    ASSERT_TRUE(window.ok()) << window.error();
    {
        Engine engine(FrameClock::Mode::Real);
        Input input(engine);
        input.setReadsSdlEvents(true);
        engine.setRenderer(window->get());
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& panel = canvas.createChild("panel");
        panel.addRectTransform().placeAt({0.5f, 0.5f}, {400, 400});
        panel.addComponent<Image>().color = Color::rgb(0xE0527A);
        (*window)->run(engine, 5);
        EXPECT_EQ(engine.frameCount(), 5u);
    }
    // Showing our own pixels needs no OpenGL driver, which would cost tens of megabytes.
    const Result<std::string> maps = readWholeFile("/proc/self/maps");
    ASSERT_TRUE(maps) << maps.error();
    ASSERT_NE(maps->find("libSDL2"), std::string::npos);
    EXPECT_EQ(maps->find("_dri.so"), std::string::npos);
    EXPECT_EQ(maps->find("libGL"), std::string::npos);
    testing::TempDataDir dir;
    const auto shot = dir.path() / "window.png";
    ASSERT_TRUE((*window)->saveScreenshot(shot).ok());
    window.value().reset();
    SDL_Quit();

    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(rgba->w, GameWindow::startWidth);
    EXPECT_EQ(rgba->h, GameWindow::startHeight);
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(pixel(207, 448), 0xE0527A);
    EXPECT_EQ(pixel(10, 10), 0x000000);
    SDL_FreeSurface(rgba);
}

} // namespace
} // namespace amorelle
