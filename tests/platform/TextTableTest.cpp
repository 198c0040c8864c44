/*
 * Checks the parsing of tab-separated text into a table from key to cells, along with the messages
 * logged on the way. Each line gives a key and then its cells. Tests that count messages create
 * their LogCapture before parsing, so that it is there when they are written.
 */
#include "platform/TextTable.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

// Of the four lines one is blank and two share a key, which leaves two entries. The second intro
// replaces both cells of the first, and a row may have fewer cells than its neighbours.
TEST(TextTable, WorkedExampleSkipsBlankLinesAndLaterKeysWin) {
    testing::LogCapture log;
    const TextTable table =
        parseTextTable("intro\tПривет\tHello\n\nintro\tЗдравствуй\tHi\nnote\tonly one text");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("intro"), (std::vector<std::string>{"Здравствуй", "Hi"}));
    EXPECT_EQ(table.at("note"), std::vector<std::string>{"only one text"});
    EXPECT_EQ(log.count("empty lines in the sheet"), 1);
    EXPECT_EQ(log.count("The key 'intro' already exist, but is now overwritten"), 1);
}

struct LineCase {
    const char* text;
    bool entered;
};
class TextTableLine : public ::testing::TestWithParam<LineCase> {};

// The tab decides: "key" has no cell and is dropped, while "key" with a tab has one empty cell and
// is entered. A line starting with a tab has cells but an empty key.
TEST_P(TextTableLine, LineIsEnteredOnlyWithAKeyAndAtLeastOneCell) {
    testing::LogCapture log;
    const TextTable table = parseTextTable(GetParam().text);
    EXPECT_EQ(!table.empty(), GetParam().entered);
}

INSTANTIATE_TEST_SUITE_P(Lines, TextTableLine,
                         ::testing::Values(LineCase{"key", false}, LineCase{"key\t", true},
                                           LineCase{"\tПривет\tHello", false}, LineCase{"\r", false},
                                           LineCase{"", false}));

TEST(TextTable, TheLineFeedEndingTheFileIsNoBlankLine) {
    testing::LogCapture log;
    const TextTable table = parseTextTable("a\tА\tA\nb\tБ\tB\n");
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(log.count("empty lines in the sheet"), 0);
    parseTextTable("a\tА\tA\n\n");
    EXPECT_EQ(log.count("empty lines in the sheet"), 1) << "a blank line before the end still counts";
}

// Lines are split at the line feed alone, so the carriage return stays on the last cell. The
// middle line holds just a carriage return and makes no entry.
TEST(TextTable, CrLfKeepsKeysButLastCellEndsWithTheCarriageReturn) {
    testing::LogCapture log;
    const TextTable table = parseTextTable("a\tА\tA\r\n\r\nb\tБ\tB\r\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("a")[0], "А");
    EXPECT_EQ(table.at("a")[1], "A\r");
}

TEST(TextTable, KeysDifferingInCaseAreDifferent) {
    const TextTable table = parseTextTable("Intro\tA\nintro\tB");
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
} // namespace amorelle
