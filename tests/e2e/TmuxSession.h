#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace amorelle::testing {

// One program in a detached terminal of its own tmux server (a private socket, so no one's own
// sessions are touched), read as the screen shows it and driven by keys. Every wait is bounded in
// real seconds: the program plays on the real clock.
class TmuxSession {
public:
    TmuxSession(const std::vector<std::string>& command, int columns = 110, int rows = 60);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }
    // The visible screen now, one line per row.
    std::string screen() const;
    // Until the screen satisfies the condition; the last screen read is kept for messages.
    bool waitFor(const std::function<bool(const std::string&)>& condition, std::chrono::seconds limit);
    bool waitForText(const std::string& text, std::chrono::seconds limit);
    const std::string& lastScreen() const { return last_; }

    // Keys by tmux's names ("Enter", "Escape", "C-c"), or literal text.
    void keys(const std::vector<std::string>& names);
    void type(const std::string& literal);
    // SIGKILL to the program, with no warning, as a phone's system ends an app.
    void killProgram();

    // What the shell around the program prints when it ends.
    static constexpr const char* exitMarker = "program ended with status ";

private:
    std::vector<std::string> tmux(std::vector<std::string> arguments) const;

    std::string socket_;
    std::string last_;
    bool started_ = false;
};

} // namespace amorelle::testing
