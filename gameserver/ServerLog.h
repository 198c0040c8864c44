#pragma once

#include <filesystem>
#include <string_view>

namespace amorelle::gameserver {

// The server's own log: plain lines with a level, to stderr and to a file. Never a secret, a
// request body or a database address.
class Log {
public:
    static void info(std::string_view line);
    static void warning(std::string_view line);
    static void error(std::string_view line);
    static void setFile(const std::filesystem::path& path);
};

} // namespace amorelle::gameserver
