#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace amorelle {

enum class LogLevel { Info, Warning, Error };

// Plain log lines with a level, to stderr and to the log file of the data directory.
// Safe to call from any thread.
class Log {
public:
    static void info(std::string_view line);
    static void warning(std::string_view line);
    static void error(std::string_view line);
    static void write(LogLevel level, std::string_view line);

    // Lines go to this file from now on as well (appended); an empty path stops it.
    static void setFile(const std::filesystem::path& path);
    // Off keeps stderr quiet (tests and the terminal player, whose screen stderr would spoil).
    static void setEchoToStderr(bool echo);

    // Every line is also handed to the observer; tests use it to see what was logged.
    using Observer = std::function<void(LogLevel, std::string_view)>;
    static void setObserver(Observer observer);
};

} // namespace amorelle
