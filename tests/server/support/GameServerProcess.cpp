/*
 * Starts a real server binary for a test and reads back what it prints and stores. Both ways in go
 * through spawn, which forks a child with its standard output on a pipe, then readOutput under a
 * deadline. runProgram reads to the end and reaps the child itself. The constructor reads only
 * until the first line, which carries the address, and leaves the child running under pid_ for the
 * destructor to stop. The data folder ties the steps together: init fills it, the server runs on
 * it, column opens the database in it, and it is removed last.
 */
#include "support/GameServerProcess.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace amorelle::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The child's standard output comes back through a pipe; its error output goes to the file, so it
// never holds the test's own output open. It is stopped when the test process ends, however it ends.
pid_t spawn(const std::vector<std::string>& arguments, int& stdoutFd,
            const std::filesystem::path& errorFile) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The pipe's write end becomes standard output before both original descriptors are
        // closed; closing first would leave nothing to duplicate.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const int errorFd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (errorFd >= 0) dup2(errorFd, STDERR_FILENO);
        // The argv pointers refer into the caller's strings, which this process has its own copy
        // of after the fork. execv needs the null at the end and does not search PATH, so the
        // first argument must be a path to the program.
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and the buffered output
        // copied from the test process, which would otherwise run or be written twice. The caller
        // still gets a valid pid and learns of the failure from the missing output or the status
        // 127.
        _exit(127);
    }
    // The parent must give up its copy of the write end, or the read end would not report the end
    // of the output after the child has exited.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return -1;
    }
    stdoutFd = pipeFds[0];
    return pid;
}

// Reads until the end of the output, or until a whole line has come when stopAtLine is set.
std::optional<std::string> readOutput(int fd, Clock::time_point deadline, bool stopAtLine) {
    std::string text;
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // No time left gives nothing, even if part of the output had come. That differs from a
        // child that closes its output without a word, which gives an empty text.
        if (left.count() <= 0) return std::nullopt;
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return text;
        text.append(buffer, static_cast<size_t>(got));
        // One read can bring more than the first line, so the text may go on past the newline.
        if (stopAtLine && text.find('\n') != std::string::npos) return text;
    }
}

// Checks every 10 ms without blocking. True means the child has been reaped and status is filled,
// so the pid must not be waited for or signalled again; false leaves both still to be done.
bool waitForExit(pid_t pid, Clock::time_point deadline, int& status) {
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::optional<std::string> runProgram(const std::vector<std::string>& arguments, int timeoutSeconds) {
    int fd = -1;
    const pid_t pid = spawn(arguments, fd, "/dev/null");
    if (pid < 0) return std::nullopt;
    // One deadline covers reading and exiting together. The output is read to its end first,
    // because a child that fills the pipe would block and not exit while nobody reads. If reading
    // used up the time, the wait below fails too and the child is killed.
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    std::optional<std::string> output = readOutput(fd, deadline, false);
    close(fd);
    int status = 0;
    if (!waitForExit(pid, deadline, status)) {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught or ignored, so this blocking wait ends; it also clears the
        // zombie.
        waitpid(pid, &status, 0);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

GameServerProcess::GameServerProcess(Options options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "amorelle-server-test-XXXXXX").string();
    // mkdtemp writes the chosen letters over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the game server");
    dataDir_ = pattern;

    const std::string binary = AMORELLE_SERVER_BINARY;
    if (!options.plainHttp) {
        auto key = runProgram({binary, "init", "--data-dir", dataDir_.string()});
        if (!key) throw std::runtime_error("amorelle-server init failed");
        pinnedKey_ = trimmedLine(*key);
    }

    // Port 0 lets the system choose, so the real port is known only from the line the server
    // prints.
    std::vector<std::string> arguments = {binary, "--listen", "127.0.0.1:0", "--data-dir", dataDir_.string()};
    if (options.plainHttp) arguments.emplace_back("--plain-http");
    if (options.database) {
        arguments.emplace_back("--db");
        arguments.push_back(*options.database);
    }
    if (options.content) {
        arguments.emplace_back("--content");
        arguments.push_back(options.content->string());
    }
    int fd = -1;
    pid_ = spawn(arguments, fd, dataDir_ / "stderr.log");
    if (pid_ < 0) throw std::runtime_error("cannot start amorelle-server");
    // "listening on https://127.0.0.1:PORT"
    const auto line = readOutput(fd, Clock::now() + std::chrono::seconds(30), true);
    close(fd);
    const std::string prefix = "listening on ";
    if (!line || line->rfind(prefix, 0) != 0) throw std::runtime_error("amorelle-server did not start");
    baseAddress_ = trimmedLine(line->substr(prefix.size())) + "/Vesperine/";
}

GameServerProcess::~GameServerProcess() {
    // The test on pid_ matters because kill with -1 would signal every process the user may
    // signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        if (!waitForExit(pid_, Clock::now() + std::chrono::seconds(10), status)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    // The folder goes after the server has been reaped, so nothing is still writing into it. The
    // error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

std::vector<std::string> GameServerProcess::column(const std::string& query) const {
    std::vector<std::string> values;
    sqlite3* database = nullptr;
    const std::string file = (dataDir_ / "amorelle.db").string();
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed as
        // well.
        sqlite3_close(database);
        throw std::runtime_error("cannot open the server's database");
    }
    // The server may hold a lock on the same file, so a step waits up to 5 seconds for it.
    sqlite3_busy_timeout(database, 5000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, query.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            // A NULL value becomes an empty string, so the caller cannot tell the two apart. The
            // text is copied because SQLite's pointer lasts only until the next step.
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    // The statement must be finalized before the close, which would otherwise refuse with the
    // connection still busy.
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return values;
}

} // namespace amorelle::testing
