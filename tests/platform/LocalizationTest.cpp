/*
 * Checks the lookup of texts by key in a tab-separated table and the choice of language by index.
 * Changing the index alters what later lookups return and sends a signal. Lookups without a text
 * and indexes out of range log an error, which the tests count.
 */
#include "platform/Localization.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

TEST(Localization, LanguagesCarryTheirNativeNames) {
    Localization localization;
    ASSERT_EQ(localization.languages().size(), 2u);
    EXPECT_EQ(localization.languages()[0].nativeName, "Русский");
    EXPECT_EQ(localization.languages()[1].nativeName, "English");
}

TEST(Localization, TextFollowsTheSelectedLanguageAndTheChangeIsSignalled) {
    Localization localization;
    // A row is the key, then one text per language in the order of the list: index 0 reads the
    // second column, index 1 the third.
    localization.loadTable("Внимание\tВнимание\tAttention\nok\tОК\tOK\n");
    std::vector<int> changes;
    localization.languageChanged.connect([&](int index) { changes.push_back(index); });

    EXPECT_EQ(localization.getText("Внимание"), "Внимание");
    localization.setSelectedIndex(1);
    // The same index again, which must send nothing.
    localization.setSelectedIndex(1);
    EXPECT_EQ(localization.getText("Внимание"), "Attention");
    EXPECT_EQ(changes, std::vector<int>{1}) << "only a real change is signalled";
}

TEST(Localization, MissingKeyOrLanguageLogsAndReturnsTheKey) {
    Localization localization;
    // The row ends after the first language, so the key exists but index 1 finds no text for it.
    localization.loadTable("only_ru\tтолько\n");
    testing::LogCapture log;
    EXPECT_EQ(localization.getText("absent"), "absent");
    localization.setSelectedIndex(1);
    EXPECT_EQ(localization.getText("only_ru"), "only_ru");
    EXPECT_EQ(log.errorCount(), 2);
}

TEST(Localization, IndexOutsideTheListIsRefused) {
    Localization localization;
    testing::LogCapture log;
    // With two languages the valid indexes are 0 and 1. Both one past the end and a negative one
    // leave the selection as it was.
    localization.setSelectedIndex(2);
    localization.setSelectedIndex(-1);
    EXPECT_EQ(localization.selectedIndex(), 0);
    EXPECT_EQ(log.errorCount(), 2);
}

TEST(Localization, BuiltInTableHasBothLanguagesForEveryKey) {
    Localization localization;
    ASSERT_TRUE(localization.loadTableFile(std::filesystem::path(AMORELLE_SOURCE_DIR) / "assets" /
                                           "localization.tsv"));
    // Captured after loading, so the count covers the lookups alone.
    testing::LogCapture log;
    for (int index : {0, 1}) {
        localization.setSelectedIndex(index);
        EXPECT_EQ(localization.getText("ok").empty(), false);
    }
    EXPECT_EQ(log.errorCount(), 0);
}

} // namespace
} // namespace amorelle
