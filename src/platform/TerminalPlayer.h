#pragma once

#include "platform/Engine.h"
#include "platform/TerminalView.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace amorelle {

class Input;

// The game in a terminal: each frame whose words changed is printed as the terminal view reads it, and
// keys stand for the fingers. A number presses that button (digits gather while a longer number could
// still follow; Enter ends it, Esc drops it), Enter alone taps, Esc goes back; while a text field has the
// keyboard, keys type into it. Ctrl-C or the end of input quits.
class TerminalPlayer : public FrameRenderer {
public:
    // Canvas size the terminal plays at: the window's start size, so layouts match the window's.
    static constexpr int screenWidth = 414;
    static constexpr int screenHeight = 896;

    TerminalPlayer(Input& input, std::FILE* output);
    ~TerminalPlayer() override;
    TerminalPlayer(const TerminalPlayer&) = delete;
    TerminalPlayer& operator=(const TerminalPlayer&) = delete;

    TerminalView& view() { return view_; }

    void render(Engine& engine) override;
    // Bytes typed at the terminal, turned into input for the next frame.
    void feed(std::string_view bytes);
    // The number typed so far and not yet pressed.
    const std::string& pendingNumber() const { return pending_; }

    // Plays on the real clock, reading the terminal (raw, no echo, restored at the end), until the
    // engine quits or input ends; or for the given number of frames.
    void run(Engine& engine, int inputFd, std::optional<int> frames = std::nullopt);

private:
    void key(int keycode);
    void pressPending();
    void show();

    Input& input_;
    std::FILE* output_;
    TerminalView view_;
    std::string pending_;
    std::string shown_;
    bool escapeSequence_ = false;
    bool inputEnded_ = false;
};

} // namespace amorelle
