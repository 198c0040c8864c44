/*
 * Reads whole files, opens or creates files that only their owner may read, and replaces a file in
 * one step. The two private-file functions share one helper that sets the permissions.
 */
#include "Files.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amorelle::gameserver {

Result<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{"cannot read " + path.string()};
    // An empty file gives an empty string, not an error.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace {

int openPrivate(const std::filesystem::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0600);
    // The mode given to open counts only when the file is created, so an existing one is narrowed
    // here. Its contents stay, as nothing truncates it.
    if (fd >= 0 && fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::FILE* openPrivateForAppend(const std::filesystem::path& path) {
    int fd = openPrivate(path, O_WRONLY | O_APPEND);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "a");
    // fdopen takes over the descriptor only when it succeeds.
    if (!file) ::close(fd);
    return file;
}

Result<void> makePrivateFile(const std::filesystem::path& path) {
    int fd = openPrivate(path, O_RDWR);
    if (fd < 0) return Error{"cannot create " + path.string() + " readable by its owner only"};
    ::close(fd);
    return {};
}

Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return Error{"cannot write " + temporary.string()};
    // The bytes must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                   std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose stands first so that it runs even after a failed write.
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Error{"cannot write " + path.string()};
    }
    return {};
}

} // namespace amorelle::gameserver
