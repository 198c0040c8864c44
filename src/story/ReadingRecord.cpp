/*
 * Keeps which lines of a novel have been read, one bit per line for each episode, together with
 * the last backlog handed over, in one binary file per novel. LineNumbers turns a node and replica
 * index into the flat line number that selects the bit. Loading takes the whole stored record or
 * starts an empty one; marks and history then change only in memory until save() encodes
 * everything again for the durable writer. encode() and decode() must agree field by field, so a
 * layout change has to touch both, and the version.
 */
#include "story/ReadingRecord.h"

#include "platform/DataDirectory.h"
#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "platform/Log.h"
#include "story/DialogueGraph.h"

#include <algorithm>
#include <cctype>

namespace amorelle {

namespace {

constexpr std::string_view magic = "AMRL";
constexpr uint8_t version = 1;

// Lowest byte first, whatever the machine's own order: 258 is written as 02 01 00 00.
void putInt(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool take(size_t count, std::string_view& out) {
        // at_ never passes the end, so this subtraction cannot wrap; comparing at_ + count with
        // the size could overflow.
        if (bytes_.size() - at_ < count) return false;
        out = bytes_.substr(at_, count);
        at_ += count;
        return true;
    }
    bool u32(uint32_t& value) {
        std::string_view raw;
        if (!take(4, raw)) return false;
        value = 0;
        // Starts at the last byte, the highest, to undo putInt: 02 01 00 00 builds 0, 0, 1, then 1
        // * 256 + 2 = 258.
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(raw[static_cast<size_t>(i)]);
        return true;
    }
    bool i32(int32_t& value) {
        uint32_t raw = 0;
        if (!u32(raw)) return false;
        value = static_cast<int32_t>(raw);
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }
    size_t left() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// Rounds up to whole bytes: 8 lines need 1, 9 need 2.
size_t bytesFor(int lineCount) {
    return (static_cast<size_t>(lineCount) + 7) / 8;
}

} // namespace

// Numbers run on through the nodes in graph order: nodes with 3 and 2 replicas get 0 to 2 and 3 to
// 4. Stored marks refer to these numbers, so reordering nodes shifts what they mean.
LineNumbers LineNumbers::of(const DialogueGraph& graph) {
    LineNumbers numbers;
    for (const DialogueInfo& node : graph.dialogNodes) {
        const int count = static_cast<int>(node.replicas.size());
        numbers.nodes_.emplace(node.nodeId, std::pair{numbers.total_, count});
        numbers.total_ += count;
    }
    return numbers;
}

std::optional<int> LineNumbers::number(int32_t node, int32_t index) const {
    const auto found = nodes_.find(node);
    // An index equal to the node's count would otherwise yield the first number of the next node.
    if (found == nodes_.end() || index < 0 || index >= found->second.second) return std::nullopt;
    return found->second.first + index;
}

Result<std::filesystem::path> ReadingRecord::fileFor(std::string_view novel) {
    // The name becomes part of a file name, so path separators and dots are refused.
    const bool plain = !novel.empty() && std::all_of(novel.begin(), novel.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    if (!plain) return Error{std::string("\"").append(novel).append("\" is not a plain novel name")};
    return DataDirectory::file(std::string("reading_").append(novel).append(".bin"));
}

ReadingRecord ReadingRecord::load(std::string_view novel) {
    Result<std::filesystem::path> file = fileFor(novel);
    if (!file) {
        Log::error("reading record: " + file.error() + "; read lines are not kept");
        // This record has no file, so its marks work in memory and save() does nothing.
        return {};
    }
    std::string bytes;
    // Bytes still waiting in the writer win over the file, which may hold an earlier save.
    if (const DurableWriter* writer = DurableWriter::sharedIfStarted()) {
        if (std::optional<std::string> pending = writer->pending(*file)) bytes = std::move(*pending);
    }
    if (bytes.empty()) {
        std::error_code missing;
        if (!std::filesystem::exists(*file, missing)) return ReadingRecord(*file);
        Result<std::string> read = readWholeFile(*file);
        if (!read) {
            Log::error("reading record " + file->string() + " cannot be read: " + read.error());
            return ReadingRecord(*file);
        }
        bytes = std::move(read).value();
    }
    Result<ReadingRecord> decoded = decode(bytes);
    if (!decoded) {
        Log::error("reading record " + file->string() + " is damaged (" + decoded.error() +
                   "); it starts over");
        return ReadingRecord(*file);
    }
    ReadingRecord record = std::move(decoded).value();
    // decode() knows no path; without this, save() would return early.
    record.file_ = *file;
    return record;
}

bool ReadingRecord::isRead(int32_t episode, int line) const {
    const auto found = episodes_.find(episode);
    if (found == episodes_.end() || line < 0 || line >= found->second.lineCount) return false;
    return (found->second.bits[static_cast<size_t>(line) / 8] >> (line % 8)) & 1;
}

void ReadingRecord::markRead(int32_t episode, int line, int lineCount) {
    if (line < 0 || line >= lineCount) return;
    Episode& marks = episodes_[episode];
    // Another line count means the old numbers no longer fit the episode, so its marks start over.
    // A new episode's entry also gets its bits here.
    if (marks.lineCount != lineCount)
        marks = Episode{lineCount, std::vector<uint8_t>(bytesFor(lineCount), 0)};
    marks.bits[static_cast<size_t>(line) / 8] |= static_cast<uint8_t>(1 << (line % 8));
}

void ReadingRecord::keepHistory(const LineHistory& history) {
    historyEpisode_ = history.episode();
    history_ = history.entries();
}

void ReadingRecord::save() const {
    if (file_.empty()) return;
    DurableWriter::shared().write(file_, encode());
}

std::string ReadingRecord::encode() const {
    std::string out(magic);
    out += static_cast<char>(version);
    putInt(out, static_cast<uint32_t>(episodes_.size()));
    for (const auto& [episode, marks] : episodes_) {
        putInt(out, static_cast<uint32_t>(episode));
        putInt(out, static_cast<uint32_t>(marks.lineCount));
        out.append(reinterpret_cast<const char*>(marks.bits.data()), marks.bits.size());
    }
    putInt(out, static_cast<uint32_t>(historyEpisode_));
    putInt(out, static_cast<uint32_t>(history_.size()));
    for (const ShownLine& shown : history_) {
        out += static_cast<char>(shown.kind);
        putInt(out, static_cast<uint32_t>(shown.node));
        putInt(out, static_cast<uint32_t>(shown.index));
    }
    return out;
}

Result<ReadingRecord> ReadingRecord::decode(std::string_view bytes) {
    Reader in(bytes);
    std::string_view head;
    if (!in.take(magic.size() + 1, head) || head.substr(0, magic.size()) != magic)
        return Error{"not a reading record"};
    if (static_cast<uint8_t>(head.back()) != version) return Error{"unknown version"};
    ReadingRecord record;
    uint32_t episodes = 0;
    if (!in.u32(episodes)) return Error{"cut short"};
    for (uint32_t i = 0; i < episodes; ++i) {
        int32_t episode = 0;
        int32_t lineCount = 0;
        std::string_view bits;
        if (!in.i32(episode) || !in.i32(lineCount)) return Error{"cut short"};
        // Checked before anything is allocated: a negative count would turn huge in bytesFor, and
        // a damaged one could ask for far more than the file holds.
        if (lineCount < 0 || bytesFor(lineCount) > in.left()) return Error{"a line count past the end"};
        if (!in.take(bytesFor(lineCount), bits)) return Error{"cut short"};
        record.episodes_[episode] = Episode{lineCount, std::vector<uint8_t>(bits.begin(), bits.end())};
    }
    uint32_t count = 0;
    if (!in.i32(record.historyEpisode_) || !in.u32(count)) return Error{"cut short"};
    // An entry takes 9 bytes, 1 for the kind and 4 each for node and index. Dividing avoids
    // overflow: 20 bytes left allow at most 2 entries.
    if (count > in.left() / 9) return Error{"a history past the end"};
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view kind;
        ShownLine shown;
        if (!in.take(1, kind) || !in.i32(shown.node) || !in.i32(shown.index)) return Error{"cut short"};
        // Keeps the cast below within the known kinds; a kind added after Answer needs this bound
        // raised.
        if (static_cast<uint8_t>(kind[0]) > static_cast<uint8_t>(ShownLine::Kind::Answer))
            return Error{"an unknown kind of history entry"};
        shown.kind = static_cast<ShownLine::Kind>(kind[0]);
        record.history_.push_back(shown);
    }
    if (!in.atEnd()) return Error{"bytes after the end"};
    return record;
}

} // namespace amorelle
