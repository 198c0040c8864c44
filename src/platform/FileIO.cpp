#include "platform/FileIO.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserStorage.h"

#include <emscripten/threading.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace amorelle {
namespace {

Error systemError(std::string_view what, const std::filesystem::path& path) {
    return Error{std::string(what) + " " + path.string() + ": " + std::strerror(errno)};
}

// A unique name per process and call, so two writers of one file never share a temporary.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    return path.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// The writer's process id when the name is one temporaryBeside makes ("<name>.tmp<pid>_<n>").
std::optional<pid_t> temporaryWriter(const std::string& name) {
    const size_t mark = name.rfind(".tmp");
    if (mark == std::string::npos) return std::nullopt;
    const std::string tail = name.substr(mark + 4);
    const size_t underscore = tail.find('_');
    auto digits = [](std::string_view s) {
        return !s.empty() && s.size() < 12 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (underscore == std::string::npos || !digits(std::string_view(tail).substr(0, underscore)) ||
        !digits(std::string_view(tail).substr(underscore + 1)))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(tail.substr(0, underscore)));
}

Result<std::string> readWholeFileHere(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return systemError("cannot open", path);
    // Read whole at the size the file has, in as few calls as can be.
    struct stat status {};
    std::string bytes;
    if (::fstat(fd, &status) == 0 && status.st_size > 0) bytes.resize(static_cast<size_t>(status.st_size));
    size_t filled = 0;
    for (;;) {
        // A file that grew since is read on to its end.
        if (filled == bytes.size()) bytes.resize(bytes.size() + 16384);
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            Error error = systemError("cannot read", path);
            ::close(fd);
            return error;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
        if (status.st_size > 0 && filled == static_cast<size_t>(status.st_size)) break;
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

#ifdef __EMSCRIPTEN__
struct ReadOnPage {
    const std::filesystem::path* path;
    std::optional<Result<std::string>> bytes;
};

void readOnPage(ReadOnPage* read) {
    read->bytes.emplace(readWholeFileHere(*read->path));
}
#endif

} // namespace

Result<std::string> readWholeFile(const std::filesystem::path& path) {
#ifdef __EMSCRIPTEN__
    // The browser's files live in the page thread's memory, where a read is a copy; a worker's every
    // file call (open, stat, read, close) waits for that thread to have a moment, once a frame when it
    // is busy. The whole read is therefore one call there.
    if (!emscripten_is_main_runtime_thread()) {
        ReadOnPage read{&path, std::nullopt};
        emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_VI, readOnPage, &read);
        return std::move(*read.bytes);
    }
#endif
    return readWholeFileHere(path);
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, std::filesystem::path temporary, int fd)
    : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd) {}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        abandon();
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

void AtomicFileWriter::abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temporary_.c_str());
    fd_ = -1;
}

Result<AtomicFileWriter> AtomicFileWriter::open(const std::filesystem::path& path) {
    std::filesystem::path temporary = temporaryBeside(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return systemError("cannot create", temporary);
    return AtomicFileWriter(path, std::move(temporary), fd);
}

Result<void> AtomicFileWriter::append(std::string_view bytes) {
    if (fd_ < 0) return Error{"write to " + path_.string() + " after it ended"};
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            Error error = systemError("cannot write", temporary_);
            abandon();
            return error;
        }
        written += static_cast<size_t>(n);
    }
    return {};
}

Result<void> AtomicFileWriter::commit(Durability durability) {
    if (fd_ < 0) return Error{"write to " + path_.string() + " after it ended"};
    const bool flushed = durability == Durability::Unflushed || ::fsync(fd_) == 0;
    const int fd = std::exchange(fd_, -1);
    if (!flushed || ::close(fd) != 0) {
        Error error = systemError("cannot flush", temporary_);
        ::unlink(temporary_.c_str());
        return error;
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        Error error = systemError("cannot replace", path_);
        ::unlink(temporary_.c_str());
        return error;
    }
#ifdef __EMSCRIPTEN__
    // The browser's files are in memory until copied to its IndexedDB, file by file: a record the
    // browser did not keep is missing after a reload, never torn.
    keepInBrowserStorage();
#endif
    if (durability == Durability::Unflushed) return {};
    // The rename itself is only durable once the directory entry is on disc.
    const std::filesystem::path directory = path_.has_parent_path() ? path_.parent_path() : ".";
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 Durability durability) {
    Result<AtomicFileWriter> writer = AtomicFileWriter::open(path);
    if (!writer) return Error{writer.error()};
    if (Result<void> appended = writer->append(bytes); !appended) return appended;
    return writer->commit(durability);
}

int removeInterruptedWrites(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::optional<pid_t> writer = temporaryWriter(it->path().filename().string());
        // kill(pid, 0) succeeds or fails with EPERM only while that process lives.
        if (!writer || (::kill(*writer, 0) == 0 || errno == EPERM)) continue;
        std::error_code ignored;
        if (std::filesystem::remove(it->path(), ignored)) ++removed;
    }
    return removed;
}

} // namespace amorelle
