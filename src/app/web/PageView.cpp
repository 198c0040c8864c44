// What the page can ask the running game: the screen as words, with where each button is on the
// page. The browser test reads it to find what to tap, and taps with real touches; it is the same
// reading the terminal player gives (TerminalView), placed on the page instead of numbered.
#include "app/TerminalDescriptions.h"
#include "flow/MyGameManager.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameWindow.h"
#include "platform/SceneSystem.h"
#include "platform/TerminalView.h"
#include "story/Fade.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

amorelle::TerminalView& view() {
    static amorelle::TerminalView described = [] {
        amorelle::TerminalView made;
        amorelle::describeGameForTerminal(made);
        return made;
    }();
    return described;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* amorelle_page_view() {
    static std::string answer;
    nlohmann::json out = nlohmann::json::object();
    if (!amorelle::Engine::exists()) {
        answer = out.dump();
        return answer.c_str();
    }
    amorelle::Engine& engine = amorelle::Engine::current();
    view().collect(engine);
    // Window pixels to the canvas's page pixels.
    double cssWidth = 1, cssHeight = 1;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const amorelle::Vec2 screen = amorelle::Canvas::screenSize();
    const double toPage = screen.x > 0 ? cssWidth / screen.x : 1;
    out["scene"] = engine.scenes().activeScene().name();
    out["lines"] = view().lines();
    nlohmann::json buttons = nlohmann::json::array();
    for (const auto& button : view().buttons()) {
        if (!button.life.alive()) continue;
        const amorelle::Vec2 at = amorelle::Canvas::canvasToScreen(button.point);
        buttons.push_back({{"label", button.label}, {"x", at.x * toPage}, {"y", at.y * toPage}});
    }
    out["buttons"] = std::move(buttons);
    // The fade keeps taps off the scene while black or going black, and until the scene shows through.
    const amorelle::MyGameManager* manager = amorelle::MyGameManager::instance;
    out["covered"] = manager && manager->fade && manager->fade->holdsPresses();
    answer = out.dump();
    return answer.c_str();
}

// The story frame's cost in the browser, for the benchmark.
extern "C" EMSCRIPTEN_KEEPALIVE double amorelle_frame_milliseconds() {
    return amorelle::GameWindow::recentFrameMilliseconds();
}

// How the page draws, and for the GPU path its frame now against the software renderer's drawing of
// the same frame (the browser test's check that WebGL shows what the desktop shows).
extern "C" EMSCRIPTEN_KEEPALIVE const char* amorelle_frame_check() {
    static std::string answer;
    nlohmann::json out = nlohmann::json::object();
    auto* window = amorelle::Engine::exists()
                       ? dynamic_cast<amorelle::GameWindow*>(amorelle::Engine::current().renderer())
                       : nullptr;
    if (window) {
        out["drawing"] = window->accelerated() ? window->accelerated()->driverName() : "software";
        if (window->accelerated()) {
            auto difference = window->compareWithSoftware(amorelle::Engine::current());
            if (difference) {
                out["mean"] = difference->mean;
                out["farShare"] = difference->farShare;
            } else {
                out["error"] = difference.error();
            }
        }
    }
    answer = out.dump();
    return answer.c_str();
}
