#pragma once

#include "server/wire/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace amorelle {

// Whole-file reads and writes for everything the game keeps on disc.
Result<std::string> readWholeFile(const std::filesystem::path& path);

enum class Durability {
    // Flushed to disc before the rename: after a power cut the file is the old one or the new one.
    Flushed,
    // Renamed without a flush: readers never see a partial file, but a power cut may leave a torn
    // one. Only for files checked on every read (content named by its hash), where a flush per file
    // would slow downloads to a crawl.
    Unflushed,
};

// Writes a file piece by piece into a temporary beside the target; commit renames it over the target,
// so readers see the old file or the whole new one. Dropped without a commit, the temporary goes.
class AtomicFileWriter {
public:
    static Result<AtomicFileWriter> open(const std::filesystem::path& path);
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    Result<void> append(std::string_view bytes);
    Result<void> commit(Durability durability);

private:
    AtomicFileWriter(std::filesystem::path path, std::filesystem::path temporary, int fd);
    void abandon();

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

// Writes to a temporary file beside the target and renames it over the target, so a crash leaves
// either the old file or the new one, never a torn one.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 Durability durability = Durability::Flushed);

// Removes the temporaries that writes cut short by a crash left in the folder and below it; a
// temporary of a process still running is left alone. Returns how many were removed.
int removeInterruptedWrites(const std::filesystem::path& folder);

} // namespace amorelle
