#include "ServerLog.h"

#include "Files.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace amorelle::gameserver {
namespace {

std::mutex mutex;
std::FILE* file = nullptr;

void write(const char* level, std::string_view line) {
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s %.*s\n", level, static_cast<int>(line.size()), line.data());
    if (file) {
        std::fprintf(file, "%s %.*s\n", level, static_cast<int>(line.size()), line.data());
        std::fflush(file);
    }
}

} // namespace

void Log::info(std::string_view line) {
    write("info", line);
}
void Log::warning(std::string_view line) {
    write("warning", line);
}
void Log::error(std::string_view line) {
    write("error", line);
}

void Log::setFile(const std::filesystem::path& path) {
    std::lock_guard lock(mutex);
    if (file) std::fclose(file);
    // The log names accounts by number and never holds an identifier, but it is the operator's alone.
    file = path.empty() ? nullptr : openPrivateForAppend(path);
}

} // namespace amorelle::gameserver
