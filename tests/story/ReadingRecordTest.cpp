/*
 * Checks the record of read lines and the recent line history: that both survive a save and load,
 * that damaged bytes are refused and that limits hold. Marks are kept per episode together with
 * its line count, and the history is copied into the record by keepHistory before saving.
 * LineNumbers gives the lines of a graph's nodes their running numbers.
 */
#include "story/ReadingRecord.h"

#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "story/DialogueGraph.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

TEST(ReadingRecordTest, MarksAndHistorySurviveTheFileAndAreCompact) {
    testing::TempDataDir dir;
    ReadingRecord record = ReadingRecord::load("3");
    record.markRead(1, 0, 5000);
    record.markRead(1, 4999, 5000);
    record.markRead(2, 7, 10);
    LineHistory history;
    history.restart(2);
    history.add({ShownLine::Kind::Line, 4, 0});
    history.add({ShownLine::Kind::Answer, 5, 1});
    record.keepHistory(history);
    record.save();
    // The writer must finish before the file is read back below.
    DurableWriter::shared().flush();

    const std::string bytes = readWholeFile(dir.path() / "reading_3.bin").value();
    // 5000 / 8 is 625 bytes for the marks, plus 80 for the rest, which makes 705; a byte a line
    // would need 5000.
    EXPECT_LT(bytes.size(), 5000u / 8 + 80) << "a bit a line";
    const ReadingRecord again = ReadingRecord::load("3");
    EXPECT_TRUE(again.isRead(1, 0));
    EXPECT_TRUE(again.isRead(1, 4999));
    EXPECT_FALSE(again.isRead(1, 1));
    EXPECT_TRUE(again.isRead(2, 7));
    EXPECT_FALSE(again.isRead(3, 7));
    EXPECT_EQ(again.historyEpisode(), 2);
    EXPECT_EQ(again.history(), history.entries());
}

TEST(ReadingRecordTest, AnEpisodeWithADifferentLineCountStartsOverUnread) {
    ReadingRecord record;
    record.markRead(1, 3, 10);
    record.markRead(1, 4, 12);
    EXPECT_FALSE(record.isRead(1, 3));
    EXPECT_TRUE(record.isRead(1, 4));
}

// Damaged bytes are refused whole, never read half.
TEST(ReadingRecordTest, DamagedRecordsAreRefused) {
    ReadingRecord record;
    record.markRead(1, 2, 20);
    LineHistory history;
    history.restart(1);
    history.add({ShownLine::Kind::Line, 1, 2});
    record.keepHistory(history);
    const std::string good = record.encode();
    // The undamaged bytes must decode first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(ReadingRecord::decode(good));
    std::string badKind = good;
    // This offset and the one used for the line count depend on the encoded layout and must move
    // with it if the format changes.
    badKind[badKind.size() - 9] = 7;
    std::string huge = good;
    huge[13] = '\xFF';
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"empty", ""},
                 {"another magic", "XXXX" + good.substr(4)},
                 {"cut short", good.substr(0, good.size() - 3)},
                 {"bytes after the end", good + "x"},
                 {"unknown kind", badKind},
                 {"line count past the end", huge}};
    for (const auto& c : cases) EXPECT_FALSE(ReadingRecord::decode(c.bytes)) << c.what;
}

TEST(ReadingRecordTest, NovelNamesThatAreNotPlainHaveNoFile) {
    for (const char* name : {"", "../x", "a/b", "n 1"}) EXPECT_FALSE(ReadingRecord::fileFor(name)) << name;
    EXPECT_TRUE(ReadingRecord::fileFor("n-1_2"));
}

TEST(LineNumbersTest, LinesAreNumberedInTheGraphsOrder) {
    DialogueGraph graph;
    DialogueInfo first(1, 10);
    first.replicas.resize(3);
    DialogueInfo second(1, 4);
    second.replicas.resize(2);
    graph.dialogNodes = {first, second};
    // Numbers follow the list, not the node ids: node 10 takes 0 to 2 and node 4 takes 3 and 4.
    const LineNumbers numbers = LineNumbers::of(graph);
    EXPECT_EQ(numbers.total(), 5);
    EXPECT_EQ(numbers.number(10, 2), 2);
    EXPECT_EQ(numbers.number(4, 0), 3);
    EXPECT_FALSE(numbers.number(4, 2));
    EXPECT_FALSE(numbers.number(5, 0));
}

TEST(LineHistoryTest, KeepsTheNewestAndCountsARepeatOnce) {
    LineHistory history;
    history.restart(1);
    for (int i = 0; i < static_cast<int>(LineHistory::limit) + 5; ++i) {
        history.add({ShownLine::Kind::Line, 1, i});
        history.add({ShownLine::Kind::Line, 1, i});
    }
    ASSERT_EQ(history.entries().size(), LineHistory::limit);
    EXPECT_EQ(history.entries().front().index, 5);
    history.resume(2, 1, history.entries());
    EXPECT_TRUE(history.entries().empty()) << "another episode's history is not this one's";
}

} // namespace
} // namespace amorelle
