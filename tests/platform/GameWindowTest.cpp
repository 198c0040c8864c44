/*
 * Opens a real SDL window on a virtual X display, once drawing in software and once through the
 * GPU, and checks what reaches the screen. Five frames of a canvas with one coloured panel are
 * run, then a screenshot is saved as a PNG, loaded again with SDL_image and compared at two
 * points. The display must be up before the window opens, and the window is given up before SDL
 * shuts down.
 */
#include "platform/Canvas.h"
#include "platform/FileIO.h"
#include "platform/GameWindow.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "support/TempDataDir.h"
#include "support/LeakSanitizer.h"
#include "support/VirtualDisplay.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace amorelle {
namespace {

struct DrawingCase {
    const char* name;
    GameWindow::Drawing drawing;
    // Under Xvfb Mesa's llvmpipe serves OpenGL, so the GPU path is there to be had.
    bool throughGpu;
};

// GoogleTest finds this by argument lookup and prints the name for a failed case instead of the
// raw bytes of the struct.
void PrintTo(const DrawingCase& c, std::ostream* out) {
    *out << c.name;
}

class GameWindowDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(GameWindowDrawing, RunsFramesUnderXvfbAndTakesAScreenshot) {
    testing::VirtualDisplay server;
    ASSERT_TRUE(server.use()) << "Xvfb did not start (the xvfb package installs it)";

#ifdef AMORELLE_HAS_LSAN
    // The X11 client libraries SDL loads keep a few blocks until the process ends; they are not ours.
    __lsan::ScopedDisabler xlibAllocations;
#endif
    auto window = GameWindow::open("Amorelle test", GameWindow::startWidth, GameWindow::startHeight,
                                   GetParam().drawing);
    ASSERT_TRUE(window.ok()) << window.error();
    // The software case fails if an accelerated renderer turns up, and the GPU case fails if the
    // window fell back to software.
    EXPECT_EQ((*window)->accelerated() != nullptr, GetParam().throughGpu);
    Engine engine(FrameClock::Mode::Real);
    {
        // The inner block ends the input's life before the engine it refers to, while engine and
        // window stay for the screenshot.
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
    if (!GetParam().throughGpu) {
        // Showing our own pixels needs no OpenGL driver, which would cost tens of megabytes.
        const Result<std::string> maps = readWholeFile("/proc/self/maps");
        ASSERT_TRUE(maps) << maps.error();
        // Finding SDL proves that the map lists the loaded libraries, so the two absences below
        // mean something.
        ASSERT_NE(maps->find("libSDL2"), std::string::npos);
        EXPECT_EQ(maps->find("_dri.so"), std::string::npos);
        EXPECT_EQ(maps->find("libGL"), std::string::npos);
    }
    testing::TempDataDir dir;
    const auto shot = dir.path() / "window.png";
    ASSERT_TRUE((*window)->saveScreenshot(engine, shot).ok());
    window.value().reset();
    SDL_Quit();

    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    ASSERT_NE(loaded, nullptr);
    // RGBA32 puts the bytes in the order red, green, blue, alpha on either endianness, which the
    // pixel reader relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(rgba->w, GameWindow::startWidth);
    EXPECT_EQ(rgba->h, GameWindow::startHeight);
    auto pixel = [&](int x, int y) {
        // Rows may be padded, so a row starts at y * pitch rather than y * width * 4. Bytes E0,
        // 52, 7A become 0xE0527A, and alpha is left out.
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(pixel(207, 448), 0xE0527A);
    EXPECT_EQ(pixel(10, 10), 0x000000);
    SDL_FreeSurface(rgba);
}

INSTANTIATE_TEST_SUITE_P(Paths, GameWindowDrawing,
                         ::testing::Values(DrawingCase{"Software", GameWindow::Drawing::Software, false},
                                           DrawingCase{"Gpu", GameWindow::Drawing::GpuWhereAvailable, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle
