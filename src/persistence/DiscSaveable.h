#pragma once

#include "persistence/Nrbf.h"
#include "server/wire/Result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

// Base of every record kept in a file of its own in the data directory (name + ".dat").
// Only the subclass's value is stored; the dirty flag and the name live in memory.
class DiscSaveable {
public:
    virtual ~DiscSaveable() = default;

    // Set by a real change or by markDirty; a save writes only a dirty record. A write leaves it set,
    // so a record that changed once is written again on every later save.
    bool isDirty = false;
    // The file name without folder and extension; unset until the owner names the record.
    std::optional<std::string> loadedPath;

    void markDirty() { isDirty = true; }

    // Saves under loadedPath; logs and writes nothing when the record has no name.
    void saveToDisc();
    // Saves a dirty record under the given name. The file is replaced whole, atomically and durably by
    // the writer thread, in the order saves were asked for, so a crash leaves the old record or the
    // new one and never a record ahead of one saved before it; loading reads the new value at once.
    // A failed write is logged; the value stays in memory and the game goes on. loadedPath is left
    // as it is.
    void saveToDisc(std::string_view fileName);

    // The record of class T stored under the name, clean and unnamed; none when there is no file.
    // A file that cannot be read or decoded, or holds another class, is logged and counts as missing.
    template <typename T> static std::optional<T> LoadFromDisc(std::string_view fileName) {
        const std::optional<nrbf::Document> document = readRecordFile(fileName, T::className);
        if (!document) return std::nullopt;
        Result<T> record = T::fromNrbf(*document);
        if (!record) {
            logUnreadable(fileName, record.error());
            return std::nullopt;
        }
        return std::move(record).value();
    }

    // A record of class T read from a file outside the data directory (another player's data folder).
    template <typename T> static Result<T> LoadFromFile(const std::filesystem::path& path) {
        Result<nrbf::Document> document = decodeRecordFile(path, T::className);
        if (!document) return Error{document.error()};
        return T::fromNrbf(*document);
    }

    // Where a record lives; throws for a name that is not a plain file name.
    static std::filesystem::path recordPath(std::string_view fileName);

    // The object graph written to the record's file.
    virtual nrbf::Document toNrbf() const = 0;

protected:
    DiscSaveable() = default;
    DiscSaveable(const DiscSaveable&) = default;
    DiscSaveable& operator=(const DiscSaveable&) = default;
    DiscSaveable(DiscSaveable&&) = default;
    DiscSaveable& operator=(DiscSaveable&&) = default;

    struct Member {
        std::string name;
        nrbf::MemberType type;
    };
    // A document whose root is an object of one of our record classes with these members; values
    // makes the member values, adding any objects they refer to.
    static nrbf::Document
    recordDocument(std::string_view className, const std::vector<Member>& members,
                   const std::function<std::vector<nrbf::Value>(nrbf::Document&)>& values);

private:
    static std::optional<std::filesystem::path> checkedRecordPath(std::string_view fileName);
    static Result<nrbf::Document> decodeRecordFile(const std::filesystem::path& path,
                                                   std::string_view className);
    // A record's bytes as a document of the named class; another class is an error.
    static Result<nrbf::Document> decodeRecord(std::string_view bytes, std::string_view className);
    static std::optional<nrbf::Document> readRecordFile(std::string_view fileName,
                                                        std::string_view className);
    static void logUnreadable(std::string_view fileName, std::string_view why);
};

} // namespace amorelle
