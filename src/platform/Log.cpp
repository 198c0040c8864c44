/*
 * Formats lines as "[level] text" and passes them to up to three outputs held in one LogState:
 * stderr, a file and an observer. info, warning and error all end in write, which holds the
 * state's mutex throughout, as the setters do while changing an output.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace amorelle {
namespace {

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool echo = true;
    Log::Observer observer;
};

LogState& state() {
    static LogState instance;
    return instance;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

} // namespace

void Log::info(std::string_view line) {
    write(LogLevel::Info, line);
}
void Log::warning(std::string_view line) {
    write(LogLevel::Warning, line);
}
void Log::error(std::string_view line) {
    write(LogLevel::Error, line);
}

void Log::write(LogLevel level, std::string_view line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const int length = static_cast<int>(line.size());
    if (s.echo) std::fprintf(stderr, "[%s] %.*s\n", levelName(level), length, line.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", levelName(level), length, line.data());
        // Flushed per line so that the last one survives an abort such as the one in
        // MainThreadCheck::fail.
        std::fflush(s.file);
    }
    // Runs with the mutex held, so an observer must not log or call a setter itself.
    if (s.observer) s.observer(level, line);
}

void Log::setFile(const std::filesystem::path& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    // If the file cannot be opened, the pointer is null and file output stays off.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::setEchoToStderr(bool echo) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Log::setObserver(Observer observer) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.observer = std::move(observer);
}

} // namespace amorelle
