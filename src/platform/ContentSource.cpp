/*
 * Turns a location string into a content source and carries out the folder kind of source. The
 * folder's index is read whole, while its files are copied one after another, each into a sink the
 * caller opens for it. Whatever happens to a wanted file, the arrived callback is called for it
 * exactly once, so a caller can count files off by it.
 */
#include "platform/ContentSource.h"

#include "platform/FileIO.h"
#include "platform/Sha256.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/WebContentSource.h"
#else
#include "platform/HttpContentSource.h"
#endif

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace amorelle {

std::unique_ptr<ContentSource>
ContentSource::forLocation(const std::string& location,
                           std::shared_ptr<const CertificateHandler> certificateHandler) {
    if (location.starts_with("http://") || location.starts_with("https://")) {
#ifdef __EMSCRIPTEN__
        // The browser checks the server itself and trusts the page's own origin.
        return std::make_unique<WebContentSource>(location);
#else
        return std::make_unique<HttpContentSource>(location, std::move(certificateHandler));
#endif
    }
    return std::make_unique<FolderContentSource>(location);
}

Result<std::string> FolderContentSource::fetchIndex() {
    return readWholeFile(folder_ / "catalog.json");
}

void FolderContentSource::fetchFiles(const std::vector<Wanted>& files, const OpenSink& open,
                                     const FileArrived& arrived, const BytesReceived& received,
                                     const std::atomic<bool>& stop) {
    // One buffer for every file of the call.
    std::string buffer(64 * 1024, '\0');
    for (const Wanted& wanted : files) {
        // The stop flag is looked at between files only: a copy under way runs to its end, and the
        // files left are still reported, as stopped. The name check comes before the name is
        // joined to the folder's path.
        if (stop || !isSha256Hex(wanted.file)) {
            arrived(wanted, nullptr, Error{stop ? "stopped" : "not a content file name"});
            continue;
        }
        Result<std::unique_ptr<Sink>> sink = open(wanted);
        if (!sink) {
            arrived(wanted, nullptr, Error{sink.error()});
            continue;
        }
        const std::filesystem::path path = folder_ / wanted.file;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            arrived(wanted, std::move(*sink),
                    Error{"cannot open " + path.string() + ": " + std::strerror(errno)});
            continue;
        }
        Result<void> copied;
        uint64_t total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            // A signal broke into the read before it took a byte, so the same read is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                copied = Error{"cannot read " + path.string() + ": " + std::strerror(errno)};
                break;
            }
            if (n == 0) break;
            total += static_cast<uint64_t>(n);
            // Checked before the write, so the sink never gets more than the promised size. With a
            // size of 100000 the reads may bring 65536 and then 34464 bytes, which passes; one
            // byte more ends the copy.
            if (total > wanted.size) {
                copied = Error{"larger than the index says"};
                break;
            }
            copied = (*sink)->write(std::string_view(buffer.data(), static_cast<size_t>(n)));
            if (!copied) break;
            if (received) received(static_cast<uint64_t>(n));
        }
        ::close(fd);
        // The sink goes back even after a failed copy and may then hold part of the file, so the
        // result has to be looked at first.
        arrived(wanted, std::move(*sink), std::move(copied));
    }
}

} // namespace amorelle
