/*
 * Runs a program in a detached tmux session so that tests can read its screen and send it keys.
 * The constructor wraps the command in a shell line and starts a tmux server on a private socket;
 * every later call is a separate tmux command sent to that socket. Waiting is polling: the screen
 * is captured again and again until a condition holds or the time is up. The destructor kills the
 * whole server, and with it the session.
 */
#include "TmuxSession.h"

#include "support/GameServerProcess.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace amorelle::testing {
namespace {

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& argument) {
    std::string out = "'";
    for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The program runner takes a path, not a name to look up.
std::string tmuxProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // An empty last entry is still visited because start may equal the size. For "/a:/b", of size
    // 5, start goes 0, 3, 6, and 6 ends the loop.
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / "tmux";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "tmux";
}

} // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& command, int columns, int rows) {
    static std::atomic<int> made{0};
    // The process id keeps parallel test runs apart, and the counter keeps apart the sessions of
    // one process.
    socket_ = "amorelle-test-" + std::to_string(getpid()) + "-" + std::to_string(made++);
    // The shell stays after the program so that its exit status can be read off the screen.
    std::string line;
    for (const std::string& argument : command) line += quoted(argument) + " ";
    // The status is saved first because the next echo would overwrite $?. The empty echo ends a
    // line the program may have left unfinished, so the marker starts on its own row.
    line += "; status=$?; echo; echo \"" + std::string(exitMarker) + "$status\"; sleep 120";
    // This tells whether the tmux command succeeded, not the program: one that fails at once still
    // leaves a started session, with its status on the screen.
    started_ = runProgram({tmuxProgram(), "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "game",
                           "-x", std::to_string(columns), "-y", std::to_string(rows), line})
                   .has_value();
}

TmuxSession::~TmuxSession() {
    runProgram(tmux({"kill-server"}), 10);
}

std::vector<std::string> TmuxSession::tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {tmuxProgram(), "-L", socket_});
    return arguments;
}

std::string TmuxSession::screen() const {
    return runProgram(tmux({"capture-pane", "-p", "-t", "game"}), 10).value_or("");
}

bool TmuxSession::waitFor(const std::function<bool(const std::string&)>& condition,
                          std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        last_ = screen();
        if (condition(last_)) return true;
        // Checked after the condition, so even a zero limit reads the screen once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::seconds limit) {
    return waitFor([&text](const std::string& shown) { return shown.find(text) != std::string::npos; },
                   limit);
}

void TmuxSession::keys(const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {"send-keys", "-t", "game"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    runProgram(tmux(arguments), 10);
}

void TmuxSession::type(const std::string& literal) {
    // With -l tmux looks up no key names: "Enter" is typed as five letters.
    runProgram(tmux({"send-keys", "-t", "game", "-l", literal}), 10);
}

void TmuxSession::killProgram() {
    // The pane runs the shell line; the program is its child.
    const std::string shell =
        runProgram(tmux({"display-message", "-p", "-t", "game", "#{pane_pid}"}), 10).value_or("");
    if (shell.empty()) return;
    const std::string pid = shell.substr(0, shell.find('\n'));
    // Linux lists the direct children here, separated by spaces. The shell itself is spared, so it
    // can still print the exit marker, with 137 (128 + 9) for SIGKILL. Call this while the program
    // runs, since afterwards the shell's child is the sleep.
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    for (pid_t child; children >> child;) ::kill(child, SIGKILL);
}

} // namespace amorelle::testing
