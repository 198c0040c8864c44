#pragma once

#include "server/wire/Result.h"
#include "story/LineHistory.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace amorelle {

class DialogueGraph;

// Every line of an episode numbered in the graph's order, for the read marks.
class LineNumbers {
public:
    static LineNumbers of(const DialogueGraph& graph);
    std::optional<int> number(int32_t node, int32_t index) const;
    int total() const { return total_; }

private:
    std::unordered_map<int32_t, std::pair<int, int>> nodes_;
    int total_ = 0;
};

// What the reader has read of one novel: a bit a line for each episode, and the history of the episode
// being read, so a resumed game shows the same backlog. A small binary file of its own in the data
// directory ("reading_" + novel + ".bin"), replaced whole by the records' writer; the progress records,
// which other tools read, are left as they are.
class ReadingRecord {
public:
    // An empty record when the novel has none; a damaged one is logged and counts as none.
    static ReadingRecord load(std::string_view novel);
    // The file of a novel; an error for a name that is not plain letters, digits, '-' and '_'.
    static Result<std::filesystem::path> fileFor(std::string_view novel);

    ReadingRecord() = default;
    explicit ReadingRecord(std::filesystem::path file) : file_(std::move(file)) {}

    bool isRead(int32_t episode, int line) const;
    // An episode whose line count changed (its content was replaced) starts over unread.
    void markRead(int32_t episode, int line, int lineCount);
    void keepHistory(const LineHistory& history);
    int32_t historyEpisode() const { return historyEpisode_; }
    const std::vector<ShownLine>& history() const { return history_; }

    // Queued for the writer thread; nothing for a record without a file.
    void save() const;

    std::string encode() const;
    static Result<ReadingRecord> decode(std::string_view bytes);

private:
    struct Episode {
        int lineCount = 0;
        std::vector<uint8_t> bits;
    };
    std::filesystem::path file_;
    std::map<int32_t, Episode> episodes_;
    int32_t historyEpisode_ = 0;
    std::vector<ShownLine> history_;
};

} // namespace amorelle
