#include "persistence/DiscSaveable.h"

#include "platform/DataDirectory.h"
#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "platform/Log.h"

#include <memory>
#include <stdexcept>
#include <system_error>

namespace amorelle {
namespace {

// The library our record classes belong to in the files; nothing but this game reads them.
constexpr std::string_view recordLibrary = "Amorelle, Version=0.1.0.0, Culture=neutral, PublicKeyToken=null";

} // namespace

std::filesystem::path DiscSaveable::recordPath(std::string_view fileName) {
    return DataDirectory::file(std::string(fileName) + ".dat");
}

std::optional<std::filesystem::path> DiscSaveable::checkedRecordPath(std::string_view fileName) {
    // Record names are built from catalogue identifiers, which come from outside; one that would
    // leave the data directory is refused here rather than allowed to end the game.
    try {
        return recordPath(fileName);
    } catch (const std::invalid_argument&) {
        Log::error("record name \"" + std::string(fileName) +
                   "\" is not a file name; nothing is read or written");
        return std::nullopt;
    }
}

void DiscSaveable::saveToDisc() {
    if (!loadedPath) {
        Log::error(" DiscSaveable saveToDisc() with EMPTY loadedPath ");
        return;
    }
    saveToDisc(*loadedPath);
}

void DiscSaveable::saveToDisc(std::string_view fileName) {
    if (!isDirty) return;
    const std::optional<std::filesystem::path> path = checkedRecordPath(fileName);
    if (!path) return;
    DurableWriter::shared().write(*path, nrbf::encode(toNrbf()));
}

nrbf::Document
DiscSaveable::recordDocument(std::string_view className, const std::vector<Member>& members,
                             const std::function<std::vector<nrbf::Value>(nrbf::Document&)>& values) {
    nrbf::Document document;
    document.rootId = document.newId();
    const int32_t library = document.newId();
    // Filled in place: with the precompiled headers GCC 12 inlines the move of a temporary library
    // record differently and misreads it as a copy past the record's end (-Warray-bounds).
    nrbf::Library& libraryRecord = document.libraries.emplace_back();
    libraryRecord.id = library;
    libraryRecord.name = recordLibrary;

    auto layout = std::make_shared<nrbf::ClassLayout>();
    layout->name = className;
    layout->libraryId = library;
    for (const Member& member : members) {
        layout->memberNames.push_back(member.name);
        layout->memberTypes.push_back(member.type);
    }
    std::vector<nrbf::Value> memberValues = values(document);
    document.add(document.rootId, nrbf::ClassObject{std::move(layout), std::move(memberValues)});
    return document;
}

Result<nrbf::Document> DiscSaveable::decodeRecordFile(const std::filesystem::path& path,
                                                      std::string_view className) {
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) return Error{bytes.error()};
    return decodeRecord(*bytes, className);
}

Result<nrbf::Document> DiscSaveable::decodeRecord(std::string_view bytes, std::string_view className) {
    Result<nrbf::Document> document = nrbf::decode(bytes);
    if (!document) return Error{document.error()};
    const std::string& found = document->root()->layout->name;
    if (found != className) return Error{"it holds " + found + ", not " + std::string(className)};
    return std::move(document).value();
}

std::optional<nrbf::Document> DiscSaveable::readRecordFile(std::string_view fileName,
                                                           std::string_view className) {
    const std::optional<std::filesystem::path> path = checkedRecordPath(fileName);
    if (!path) return std::nullopt;
    // A value still on its way to the disc is the record's latest.
    DurableWriter* writer = DurableWriter::sharedIfStarted();
    std::optional<std::string> queued = writer ? writer->pending(*path) : std::nullopt;
    std::error_code error;
    if (!queued && !std::filesystem::exists(*path, error)) return std::nullopt;
    Result<std::string> bytes = queued ? Result<std::string>(std::move(*queued)) : readWholeFile(*path);
    if (!bytes) {
        logUnreadable(fileName, bytes.error());
        return std::nullopt;
    }
    Result<nrbf::Document> document = decodeRecord(*bytes, className);
    if (!document) {
        logUnreadable(fileName, document.error());
        return std::nullopt;
    }
    return std::move(document).value();
}

void DiscSaveable::logUnreadable(std::string_view fileName, std::string_view why) {
    Log::error("record " + std::string(fileName) +
               ".dat cannot be loaded and starts fresh: " + std::string(why));
}

} // namespace amorelle
