/*
 * Plays the game on a text terminal. Each turn of the run loop drains the waiting bytes into feed,
 * which turns them into key, text and pointer events for the Input, then runs one engine frame.
 * Rendering reads the frame into the view and prints it if anything changed. Number presses go
 * through the list of buttons the view made at its last collect, so a number means what the player
 * last saw. Two guard objects hold the terminal settings and signal handlers for the length of a
 * run.
 */
#include "platform/TerminalPlayer.h"

#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/InputField.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"

#include <SDL.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace amorelle {
namespace {

constexpr char escape = '\x1b';

// The terminal shows no pictures, but wants those a window would draw, so a run played here decodes
// (and holds) the pictures a windowed one does.
void wantShownPictures(Engine& engine) {
    // Runs on every render; repeating it costs little, since a picture starts decoding once
    // however often it is wanted.
    DrawList shown;
    shown.collect(engine);
    for (SpriteRenderer* renderer : shown.sprites())
        if (renderer->sprite) renderer->sprite->texture()->wantPixels();
    for (const UiElement& element : shown.interface())
        for (const auto& component : element.object->components())
            if (auto* image = dynamic_cast<Image*>(component.get());
                image && image->isActiveAndEnabled() && image->sprite)
                image->sprite->texture()->wantPixels();
}

constexpr double framesPerSecond = 60;

// A type the language lets a signal handler write; the run loop reads it once a frame.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

// Raw keys with no echo while the game plays; the terminal gets its own settings back however the run ends.
class RawTerminal {
public:
    // When the input is a pipe or a file, active_ stays false: nothing is changed and the
    // destructor restores nothing.
    explicit RawTerminal(int fd) : fd_(fd) {
        if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
        termios raw = saved_;
        // Without ICANON each byte arrives at once instead of after Enter. ISIG is left on, so
        // Ctrl-C still raises SIGINT.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
    }
    ~RawTerminal() {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// While this lives, SIGINT and SIGTERM set a flag instead of killing the process, so the run loop
// ends normally and the terminal's settings are restored. The flag is cleared first, or an earlier
// interrupt would end the next run too.
class InterruptQuits {
public:
    InterruptQuits() {
        interrupted = 0;
        previousInt_ = std::signal(SIGINT, onInterrupt);
        previousTerm_ = std::signal(SIGTERM, onInterrupt);
    }
    ~InterruptQuits() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    InterruptQuits(const InterruptQuits&) = delete;
    InterruptQuits& operator=(const InterruptQuits&) = delete;

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

bool typing() {
    return Input::exists() && Input::current().focusedField() != nullptr;
}

} // namespace

TerminalPlayer::TerminalPlayer(Input& input, std::FILE* output) : input_(input), output_(output) {
    Canvas::setScreenSize({static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
}

TerminalPlayer::~TerminalPlayer() = default;

void TerminalPlayer::render(Engine& engine) {
    view_.collect(engine);
    wantShownPictures(engine);
    show();
}

// Called after each frame and after each batch of input. The hint and the pending number are part
// of the compared text, so a typed digit shows even when the game's words stay the same.
void TerminalPlayer::show() {
    std::string screen = view_.text();
    screen += "\n";
    if (typing())
        screen += "Typing into a field: Enter ends it, Backspace deletes.\n";
    else
        screen += "Number: press that button · Enter: tap · Esc: back · Ctrl-C: quit\n";
    if (!pending_.empty()) screen += "> " + pending_ + "\n";
    if (screen == shown_) return;
    shown_ = screen;
    // Home and clear, then the whole screen at once, so the terminal never shows half a frame.
    std::fputs("\x1b[H\x1b[2J", output_);
    std::fputs(screen.c_str(), output_);
    std::fflush(output_);
}

void TerminalPlayer::key(int keycode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = keycode;
    input_.handle(event);
}

// The caller must make sure a digit is pending, as stoi throws on an empty string. A number no
// button has is dropped: press returns false and nothing happens.
void TerminalPlayer::pressPending() {
    const int number = std::stoi(pending_);
    pending_.clear();
    view_.press(number, input_);
}

// The skipping of an escape sequence is kept in a member, so a sequence split between two reads is
// still skipped to its end.
void TerminalPlayer::feed(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (escapeSequence_) {
            // Arrow and function keys: skipped up to their final byte.
            if (byte >= 0x40 && byte <= 0x7E) escapeSequence_ = false;
            continue;
        }
        if (byte == escape) {
            // Both second bytes lie in the range that ends a sequence, so the marker is stepped
            // over here; otherwise '[' would end the skipping and the rest would count as keys.
            if (at + 1 < bytes.size() && (bytes[at + 1] == '[' || bytes[at + 1] == 'O')) {
                escapeSequence_ = true;
                ++at;
                continue;
            }
            // Esc first drops a number being typed, then goes back.
            if (!pending_.empty() && !typing())
                pending_.clear();
            else
                key(SDLK_ESCAPE);
        } else if (byte == '\r' || byte == '\n') {
            if (!pending_.empty() && !typing())
                pressPending();
            else
                key(SDLK_RETURN);
        } else if (byte == 0x7F || byte == '\b') {
            if (!pending_.empty() && !typing())
                pending_.pop_back();
            else
                key(SDLK_BACKSPACE);
        } else if (typing()) {
            // One whole UTF-8 character per text event.
            size_t length = 1;
            // The lead byte tells the length: é comes as C3 A9, so 0xC3 gives 2, both bytes are
            // copied, and the index moves past the second.
            const auto lead = static_cast<unsigned char>(byte);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            if (lead < 0x20) continue;
            length = std::min(length, bytes.size() - at);
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            std::memcpy(event.text.text, bytes.data() + at, length);
            input_.handle(event);
            at += length - 1;
        } else if (byte >= '0' && byte <= '9') {
            // Buttons count from 1, so no number starts with 0.
            if (pending_.empty() && byte == '0') continue;
            pending_ += byte;
            // Pressed at once unless another digit could still name a listed button.
            const auto count = static_cast<long>(view_.buttons().size());
            // With 12 buttons, 1 waits because 10 is still possible, while 2 is pressed at once
            // because 20 is not. After 1, a 2 makes 12 and presses it.
            if (std::stol(pending_) * 10 > count) pressPending();
        } else if (byte == ' ') {
            key(SDLK_SPACE);
        }
    }
    show();
}

// The guards are undone in reverse order: signal handlers first, then the terminal.
void TerminalPlayer::run(Engine& engine, int inputFd, std::optional<int> frames) {
    RawTerminal raw(inputFd);
    InterruptQuits quits;
    using Clock = std::chrono::steady_clock;
    const auto frameTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / framesPerSecond));
    for (int frame = 0; !engine.quitRequested() && (!frames || frame < *frames); ++frame) {
        const auto started = Clock::now();
        pollfd ready{inputFd, POLLIN, 0};
        // A zero timeout makes poll return at once, so the frame never waits for a key.
        while (!inputEnded_ && poll(&ready, 1, 0) > 0 && (ready.revents & (POLLIN | POLLHUP))) {
            char bytes[256];
            const ssize_t got = read(inputFd, bytes, sizeof bytes);
            if (got <= 0) {
                inputEnded_ = true;
                break;
            }
            feed(std::string_view(bytes, static_cast<size_t>(got)));
        }
        // The frame below still runs after a quit is asked for; the loop condition stops the next
        // one.
        if (interrupted || inputEnded_) engine.requestQuit();
        engine.runFrame();
        // Measured from the frame's start: at about 16.7 ms a frame, 10 ms of work leaves 6.7 ms
        // of sleep. A late frame does not sleep.
        std::this_thread::sleep_until(started + frameTime);
    }
    std::fputs("\n", output_);
    std::fflush(output_);
}

} // namespace amorelle
