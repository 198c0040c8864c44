// The global interface table (assets/localization.tsv) and the appearance editor's own dialogue, which
// looks its texts up in that table.

#include "support/LogCapture.h"

#include "platform/FileIO.h"
#include "platform/TextTable.h"
#include "story/GraphJson.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

namespace fs = std::filesystem;

const fs::path assetsDir = fs::path(AMORELLE_SOURCE_DIR) / "assets";

TextTable interfaceTable() {
    return parseTextTable(readWholeFile(assetsDir / "localization.tsv").value());
}

bool hasBothLanguages(const TextTable& table, const std::string& key) {
    const auto found = table.find(key);
    return found != table.end() && found->second.size() == 2 && !found->second[0].empty() &&
           !found->second[1].empty();
}

// Keys the game's screens, alerts, rewards, codes and notifications look up.
const char* const interfaceKeys[] = {
    "ok",
    "cancel",
    "Внимание",
    "успешно",
    "Неудачно",
    "error",
    "wait",
    "lost_connect",
    "nov_completed",
    "nov_commin",
    "vers_available",
    "login_err",
    "ЗАВЕРШЕНО",
    "глава",
    "из",
    "Использовать",
    "Взять",
    "ver",
    "soc_reg",
    "soc_restore",
    "soc_err",
    "acc_lost",
    "ads_err_1",
    "ads_err_2",
    "ads_later",
    "got_cryst",
    "got_key",
    "dailyGet",
    "u_cod",
    "invite",
    "referal_lostSymbol",
    "referal_dublicate",
    "referal_self",
    "code_duble",
    "code_expired",
    "code_err",
    "code_activ",
    "cryst_and",
    "keys",
    "crystals",
    "not_title_1",
    "not_title_2",
    "not_text_1",
    "not_text_freeKey",
    "not_text_5",
    "not_text_6",
    "not_text_7",
    "not_text_8",
    "not_text_9",
    "not_text_10",
    "tips_1",
    "tips_2",
    "tips_3",
    "tips_4",
    "tips_5",
    "tips_6",
    "tips_7",
    "tips_8",
    "tips_9",
    "tips_10",
};

TEST(InterfaceTextsTest, EveryInterfaceKeyHasBothLanguages) {
    testing::LogCapture log;
    const TextTable table = interfaceTable();
    for (const char* key : interfaceKeys) EXPECT_TRUE(hasBothLanguages(table, key)) << key;
    // The daily bonus puts the number of crystals where "_cnt_" stands.
    for (const std::string& text : table.at("dailyGet")) EXPECT_NE(text.find("_cnt_"), std::string::npos);
    // The invitation puts the player's referral code where "_code_" stands.
    for (const std::string& text : table.at("invite")) EXPECT_NE(text.find("_code_"), std::string::npos);
}

TEST(InterfaceTextsTest, TableIsCleanForTheGamesReader) {
    const std::string text = readWholeFile(assetsDir / "localization.tsv").value();
    EXPECT_EQ(text.find('\r'), std::string::npos) << "CR LF line ends would end every English text with a CR";
    testing::LogCapture log;
    const TextTable table = interfaceTable();
    for (const auto& entry : table) EXPECT_TRUE(hasBothLanguages(table, entry.first)) << entry.first;
}

TEST(InterfaceTextsTest, EditorDialogueAsksBothQuestions) {
    testing::LogCapture log;
    auto graph = loadGraphJson(assetsDir / "editor_dialogue.json");
    ASSERT_TRUE(graph.ok()) << graph.error();
    ASSERT_EQ(graph->caseNodes.size(), 2u);
    // The look question: answer 1 goes back to editing. The paying question: back, free things, pay.
    EXPECT_EQ(graph->caseNodes[0].caseVariants.size(), 2u);
    ASSERT_EQ(graph->caseNodes[1].caseVariants.size(), 3u);
    EXPECT_TRUE(graph->caseNodes[1].caseVariants[2].isPaid);
    const TextTable table = interfaceTable();
    for (const auto& choice : graph->caseNodes) {
        EXPECT_TRUE(hasBothLanguages(table, choice.textInfo)) << choice.textInfo;
        for (const auto& option : choice.caseVariants)
            EXPECT_TRUE(hasBothLanguages(table, option.text)) << option.text;
    }
}

} // namespace
} // namespace amorelle
