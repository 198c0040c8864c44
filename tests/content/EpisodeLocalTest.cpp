/*
 * Checks how EpisodeLocal reads a tab-separated table, a key followed by its Russian and English
 * texts, and how it answers lookups. Text index 0 is Russian and 1 is English; a lookup without an
 * index uses the language selected in Localization. Problems in a table do not stop the reading
 * but are logged, so many tests capture the log and check it beside the texts.
 */
#include "content/EpisodeLocal.h"

#include "support/LogCapture.h"

#include "platform/FileIO.h"
#include "platform/Localization.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

// The table of four lines an author would write: a key, a blank line, the key again, a one-text key.
const std::string workedExample = "intro\tПривет\tHello\n\nintro\tЗдравствуй\tHi\nnote\tonly one text";

TEST(EpisodeLocal, LaterLineReplacesEarlierAndOneTextKeyFailsForEnglish) {
    // The capture has to exist before the table is built, because the constructor itself logs the
    // blank line and the repeated key.
    testing::LogCapture log;
    EpisodeLocal table(workedExample);
    EXPECT_EQ(table.getTextForKey("intro", 0), "Здравствуй");
    EXPECT_EQ(table.getTextForKey("intro", 1), "Hi");
    EXPECT_EQ(table.getTextForKey("note", 0), "only one text");
    EXPECT_EQ(log.count("empty lines in the sheet"), 1);
    EXPECT_EQ(log.count("The key 'intro' already exist, but is now overwritten"), 1);

    // Drops what the reading logged, so the error count below belongs to the one failing lookup.
    log.clear();
    EXPECT_EQ(table.getTextForKey("note", 1), "local_error_note");
    EXPECT_TRUE(log.contains("langs.Count <1"));
    EXPECT_EQ(log.errorCount(), 1);
}

TEST(EpisodeLocal, LookupWithoutIndexFollowsLanguageChange) {
    EpisodeLocal table("intro\tПривет\tHello");
    Localization::instance().setSelectedIndex(1);
    EXPECT_EQ(table.getTextForKey("intro"), "Hello");
    // The selected language is shared by the whole process, so the order matters: ending on 0
    // leaves Russian selected for whatever runs next.
    Localization::instance().setSelectedIndex(0);
    EXPECT_EQ(table.getTextForKey("intro"), "Привет");
}

TEST(EpisodeLocal, MissingKeyLogsAndYieldsFallback) {
    testing::LogCapture log;
    EpisodeLocal table("Intro\tПривет\tHello");
    // Keys are case-sensitive: the table has "Intro", so "intro" yields the fallback, which is
    // "local_error_" and the key asked for.
    EXPECT_EQ(table.getTextForKey("intro", 0), "local_error_intro");
    EXPECT_TRUE(log.contains("languageStrings not contains key:intro"));
    EXPECT_EQ(table.getTextForKey("Intro", 1), "Hello");
}

TEST(EpisodeLocal, CrLfFileKeepsKeysButLastColumnKeepsCarriageReturn) {
    testing::LogCapture log;
    EpisodeLocal lf("a\tА\tA\nb\tБ\tB\n");
    EpisodeLocal crlf("a\tА\tA\r\n\r\nb\tБ\tB\r\n");
    // The blank line of the CRLF table holds a lone carriage return. Equal sizes show that it did
    // not become a key, and with the loop below they show that both tables have the same keys.
    ASSERT_EQ(crlf.strings().size(), lf.strings().size());
    for (const auto& [key, texts] : lf.strings()) {
        ASSERT_TRUE(crlf.strings().contains(key));
        EXPECT_EQ(crlf.getTextForKey(key, 0), texts[0]);
        // Lines are split at the line feed alone, so the carriage return stays at the end of the
        // last cell.
        EXPECT_EQ(crlf.getTextForKey(key, 1), texts[1] + "\r");
    }
}

struct LineCase {
    std::string text;
    bool entersKey;
};

class EpisodeLocalLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(EpisodeLocalLine, SkipsOnlyLinesWithoutKeyOrText) {
    testing::LogCapture log;
    EpisodeLocal table(GetParam().text);
    EXPECT_EQ(table.strings().contains("k"), GetParam().entersKey);
    // The log must report an empty line exactly when the key was not entered.
    EXPECT_EQ(log.contains("empty lines in the sheet"), !GetParam().entersKey);
}

// A tab after the key is enough to enter it, even with nothing behind the tab, while a lone "k" is
// skipped. With "\tk" the key cell is empty, and with "\r\tk" it holds just a carriage return, so
// both are skipped.
INSTANTIATE_TEST_SUITE_P(Lines, EpisodeLocalLine,
                         ::testing::Values(LineCase{"k", false}, LineCase{"k\t", true},
                                           LineCase{"\tk", false}, LineCase{"\r\tk", false},
                                           LineCase{"k\t\t", true}));

// An empty cell is a valid text and not a missing one: the lookup gives "" with no fallback and no
// error.
TEST(EpisodeLocal, EmptyTextCellIsAnEmptyText) {
    testing::LogCapture log;
    EpisodeLocal table("k\t");
    EXPECT_EQ(table.getTextForKey("k", 0), "");
    EXPECT_EQ(log.errorCount(), 0);
}

TEST(EpisodeLocal, ReadsAuthoredFixture) {
    testing::LogCapture log;
    auto text = readWholeFile(std::string(AMORELLE_FIXTURES_DIR) + "/content/tables/episode_table.tsv");
    ASSERT_TRUE(text.ok());
    EpisodeLocal table(*text);
    EXPECT_EQ(table.getTextForKey("line_1", 1), "Where am I?");
    EXPECT_EQ(table.getTextForKey("option_tea", 0), "Чай");
    EXPECT_EQ(table.getTextForKey("param_trust", 1), "Trust");
    EXPECT_EQ(log.errorCount(), 0);
}

} // namespace
} // namespace amorelle
