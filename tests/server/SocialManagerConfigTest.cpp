/*
 * Checks how the account manager handles its fetched configuration, the contest it describes,
 * story reports and typed codes. The fixture starts a run on a scripted HTTP client and a clock
 * moved by hand. A test scripts a server answer, acts, calls settle to let pending answers arrive,
 * and then looks at the state, the sent bodies and the recorded alerts. An endpoint left without a
 * scripted answer behaves as a failed request, and several tests rely on that.
 */
#include "server/SocialManager.h"

#include "persistence/EpisodeData.h"
#include "platform/HeadlessDeviceServices.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "platform/WallClock.h"
#include "server/CodeRedemption.h"
#include "server/ConfigRules.h"
#include "support/ClientSide.h"
#include "support/GameText.h"
#include "support/ScriptedHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace amorelle {
namespace {

using testing::ClientSide;
using testing::hour;
using testing::ScriptedHttpClient;
using testing::text;

struct VersionCase {
    const char* name;
    const char* installed;
    bool update;
};

class UpdateRuleTest : public ::testing::TestWithParam<VersionCase> {};

// Versions are compared part by part from the left against 1.4.2. So 0.9.9 is older although its
// patch number is greater, and 1.4 counts as 1.4.0 and needs the update. Reading the x of 1.x.9 as
// zero would give 1.0.9 and an update, so the false in that row shows that a part which is not a
// number is not treated like a missing one.
TEST_P(UpdateRuleTest, FirstDifferingPartDecides) {
    ProtoConfig config;
    config.v = "1.4.2";
    EXPECT_EQ(isNeedUpdate(config, GetParam().installed), GetParam().update);
}

INSTANTIATE_TEST_SUITE_P(Against142, UpdateRuleTest,
                         ::testing::Values(VersionCase{"Older", "1.4.1", true},
                                           VersionCase{"Same", "1.4.2", false},
                                           VersionCase{"NewerMinor", "1.5.0", false},
                                           VersionCase{"NewerMajor", "2.0.0", false},
                                           VersionCase{"OlderMajorNewerPatch", "0.9.9", true},
                                           VersionCase{"MissingPartIsZero", "1.4", true},
                                           VersionCase{"NotANumber", "1.x.9", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() {
        auto manual = std::make_unique<ManualWallClock>();
        // The raw pointer is taken before the move, since the engine owns the clock afterwards; it
        // stays usable only while the engine keeps this clock.
        clock = manual.get();
        client.engine.setWallClock(std::move(manual));
        social = &client.startRun(http, ServerSettings{"https://game.test/", "AB"});
    }
    // Puts a contest straight into the configuration without a request. The end is given in
    // seconds from now, so a negative value makes a contest that is already over.
    void contest(int64_t endsIn) {
        ProtoConfig config;
        config.ka = true;
        config.k = clock->unixSeconds() + endsIn;
        config.l = "https://contest.test/page";
        config.r = "https://contest.test/results";
        social->configuration().fetched(config);
    }
    // The key timer starts at the present moment, so the log-in with no keys brings no free key
    // and the counts start at exactly 10 crystals and 0 keys. The ASSERT leaves only this helper
    // when it fails; the calling test goes on.
    void logIn() {
        ASSERT_TRUE(social->loginCompletedWithUser(R"({"u_id":"u-1","c":10,"k":0,"m":"own42","lkey":)" +
                                                       std::to_string(clock->unixSeconds()) + "}",
                                                   false));
    }

    ClientSide client;
    // Built from the engine's main thread, so it has to be declared after client: members are
    // initialised in the order of their declaration.
    ScriptedHttpClient http{client.engine.mainThread()};
    ManualWallClock* clock = nullptr;
    SocialManager* social = nullptr;
};

TEST_F(ConfigTest, AFailedFetchIsNotRepeatedInTheRun) {
    std::vector<bool> got;
    auto record = [&](const std::optional<ProtoConfig>& config) { got.push_back(config.has_value()); };
    social->getConfig(record);
    client.settle();
    // There is no settle after this call, so the second false must come during the call itself,
    // from the remembered failure.
    social->getConfig(record);
    EXPECT_EQ(got, (std::vector<bool>{false, false}));
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::config).size(), 1u);
}

TEST_F(ConfigTest, TheConfigurationIsReadByFieldName) {
    http.answerText(wire::Endpoint::config, R"({"v":"1.4.2","adc":3,"adk":1,"ka":true,"k":5})");
    std::optional<ProtoConfig> got;
    social->getConfig([&](const std::optional<ProtoConfig>& config) { got = config; });
    client.settle();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->v, "1.4.2");
    EXPECT_EQ(got->adc, 3);
    EXPECT_EQ(got->adk, 1);
    EXPECT_TRUE(social->configuration().confaDic());
}

// An hour is left of the contest, so at first only the time since the closing decides: 25 hours
// ago is due, 23 hours ago is not.
TEST_F(ConfigTest, TheAnnouncementIsDueADayAfterItWasClosed) {
    contest(hour);
    social->configuration().announcementClosedAt(clock->unixSeconds() - 25 * hour);
    EXPECT_TRUE(social->isNeedPopapForKonkurs());
    social->configuration().announcementClosedAt(clock->unixSeconds() - 23 * hour);
    EXPECT_FALSE(social->isNeedPopapForKonkurs());

    social->KonkursPopapViewed();
    // A second store opened on the same file sees only what was written to it, so this fails if
    // the time is merely held in memory.
    EXPECT_EQ(SettingsStore(SettingsStore::shared().file()).getString("lViewPop"),
              std::to_string(clock->unixSeconds()));
    // 25 hours satisfy the one-day gap again, which leaves the end of the contest as the only
    // reason for a refusal.
    clock->advance(25 * hour);
    EXPECT_FALSE(social->isNeedPopapForKonkurs()) << "the contest has ended";
}

TEST_F(ConfigTest, AnEndedContestLinksItsResultsFromThePanelOnly) {
    auto& device = dynamic_cast<HeadlessDeviceServices&>(DeviceServices::current());
    // The device services are reached through a global accessor and may already hold addresses
    // opened earlier, so the checks count from here.
    const size_t before = device.openedAddresses().size();
    contest(-10);
    EXPECT_EQ(social->codeForPlaskaKonkurs(), 2);
    social->openKonkursLinkFromPlashka(true);
    social->openKonkursLinkFromPlashka(false);
    ASSERT_EQ(device.openedAddresses().size(), before + 2);
    EXPECT_EQ(device.openedAddresses()[before], "https://contest.test/results");
    EXPECT_EQ(device.openedAddresses()[before + 1], "https://contest.test/page");

    contest(hour);
    EXPECT_EQ(social->codeForPlaskaKonkurs(), 1);
    // The end is still an hour ahead in this copy; clearing ka alone turns the state from 1 to -1.
    ProtoConfig ended = *social->configuration().confaDic();
    ended.ka = false;
    social->configuration().fetched(ended);
    EXPECT_EQ(social->codeForPlaskaKonkurs(), -1);
    // With no configuration at all, the time query gives -1 and the link call reports false.
    social->configuration().fetched(std::nullopt);
    EXPECT_EQ(social->getTimeStampToKonkurs(), -1);
    EXPECT_FALSE(social->openKonkursLinkFromPlashka(false));
}

TEST_F(ConfigTest, AStoryReportIsSentOnlyWithText) {
    social->alerts = &client.alerts;
    std::function<void(std::string)> form;
    social->showBugReport = [&](std::function<void(std::string)> answer) { form = std::move(answer); };
    std::vector<bool> got;
    social->postReport("3", "2", "17", "4", [&](bool sent) { got.push_back(sent); });
    // The exchange empties form before the answer runs. The next postReport therefore has to
    // supply a new one, because calling an empty std::function throws.
    std::exchange(form, nullptr)("");
    social->postReport("3", "2", "17", "4", [&](bool sent) { got.push_back(sent); });
    std::exchange(form, nullptr)("the door opens twice");
    client.settle();
    EXPECT_EQ(got, (std::vector<bool>{false, true})) << "a failed request is reported as sent all the same";
    const auto bodies = http.bodiesTo(wire::Endpoint::report);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find("the door opens twice"), std::string::npos);
    EXPECT_FALSE(client.busy.showing());
    // The player is told the report did not arrive, not left guessing.
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].text, text("lost_connect"));
}

// One typed text and the alert it must lead to; vassal says whether the player has redeemed a
// referral beforehand.
struct CodeRuleCase {
    const char* name;
    const char* typed;
    bool vassal;
    const char* alertKey;
};

// Reuses the whole fixture of ConfigTest and adds only the parameter, so that each row starts from
// a fresh run.
class CodeRuleTest : public ConfigTest, public ::testing::WithParamInterface<CodeRuleCase> {};

TEST_P(CodeRuleTest, RefusesWithoutARequest) {
    logIn();
    // With this mark set, friend7 is refused before anything is sent; without it the same code
    // goes to the server and is accepted, as a later test shows.
    if (GetParam().vassal) social->identity().referralRedeemed();
    CodeRedemption codes(*social, &client.alerts, &client.busy);
    codes.submit(GetParam().typed);
    client.settle();
    EXPECT_TRUE(http.bodiesTo(wire::Endpoint::referral).empty());
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].title, text("error"));
    EXPECT_EQ(client.alerts.shown[0].text, text(GetParam().alertKey));
}

// The length rule counts characters, not bytes: ёлка takes eight bytes in UTF-8 and is still too
// short with its four letters. The underscore in ab_c does not exempt it either.
INSTANTIATE_TEST_SUITE_P(
    Rules, CodeRuleTest,
    ::testing::Values(CodeRuleCase{"FourCharactersWithUnderscore", "ab_c", false, "referal_lostSymbol"},
                      CodeRuleCase{"FourCyrillicCharactersInEightBytes", "ёлка", false, "referal_lostSymbol"},
                      CodeRuleCase{"OwnCode", "own42", false, "referal_self"},
                      CodeRuleCase{"SecondReferral", "friend7", true, "referal_dublicate"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, KeysFromACodeRestartTheKeyTimer) {
    logIn();
    http.answerText(wire::Endpoint::referral, R"({"c":"0","k":"2"})");
    CodeRedemption codes(*social, &client.alerts, &client.busy);
    bool closed = false;
    codes.closePopup = [&] { closed = true; };
    // Moves the clock off the log-in time. Without this step the timer check below would hold even
    // if the timer had never been restarted.
    clock->advance(100);
    codes.submit("Spring_Gift");
    client.settle();
    EXPECT_EQ(social->keysCount(), 2);
    EXPECT_EQ(social->coinsCount(), 10);
    EXPECT_EQ(social->rewardTimers().lastKeyGetedTimestamp(), clock->unixSeconds());
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].title, text("успешно"));
    // The server granted 0 crystals and 2 keys, and the message leaves the crystal part out
    // instead of naming a zero.
    EXPECT_EQ(client.alerts.shown[0].text, text("code_activ") + "2" + text("keys"));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(client.busy.showing());
    EXPECT_NE(http.bodiesTo(wire::Endpoint::referral)[0].find("spring_gift"), std::string::npos)
        << "sent lower-cased";
}

TEST_F(ConfigTest, ACodeInAnotherScriptIsSentLowerCased) {
    logIn();
    http.answerText(wire::Endpoint::referral, R"({"c":"5","k":"0"})");
    CodeRedemption codes(*social, &client.alerts, &client.busy);
    codes.submit("ВЕСНА_Ёлка");
    client.settle();
    ASSERT_EQ(http.bodiesTo(wire::Endpoint::referral).size(), 1u);
    // The search is for the raw UTF-8 letters, so it needs both lower-casing beyond ASCII and a
    // body that does not escape them.
    EXPECT_NE(http.bodiesTo(wire::Endpoint::referral)[0].find("\"m\":\"весна_ёлка\""), std::string::npos)
        << http.bodiesTo(wire::Endpoint::referral)[0];
}

TEST_F(ConfigTest, AReferralCodeMakesThePlayerAVassal) {
    logIn();
    http.answerText(wire::Endpoint::referral, R"({"c":"40","k":"1"})");
    CodeRedemption codes(*social, &client.alerts, &client.busy);
    codes.submit("friend7");
    client.settle();
    EXPECT_TRUE(social->identity().vassal());
    EXPECT_EQ(social->coinsCount(), 50);
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    // When both amounts are above zero the message names both, joined by cryst_and; the 40
    // crystals come on top of the 10 from the log-in.
    EXPECT_EQ(client.alerts.shown[0].text,
              text("code_activ") + "40" + text("cryst_and") + "1" + text("keys"));
}

TEST_F(ConfigTest, ACodeUsedBeforeIsRememberedAndRefusedLocally) {
    logIn();
    http.answerText(wire::Endpoint::referral, R"({"c":"-1","k":"0","red":"spring_gift"})");
    CodeRedemption codes(*social, &client.alerts, &client.busy);
    std::string used;
    // The first function reads the remembered codes and the second adds one. The comma put before
    // each entry explains the leading comma expected below.
    codes.usedCodes = {[&] { return used; }, [&](const std::string& code) { used += "," + code; }};
    codes.submit("SPRING_GIFT");
    client.settle();
    // Differs from the first text only in case and is refused from the remembered list: two
    // alerts, but still one request.
    codes.submit("spring_gift");
    client.settle();
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::referral).size(), 1u);
    ASSERT_EQ(client.alerts.shown.size(), 2u);
    EXPECT_EQ(client.alerts.shown[0].text, text("code_duble"));
    EXPECT_EQ(client.alerts.shown[1].text, text("code_duble"));
    EXPECT_EQ(used, ",spring_gift");
}

TEST_F(ConfigTest, NoAnswerKeepsThePopupOpen) {
    logIn();
    CodeRedemption codes(*social, &client.alerts, &client.busy);
    bool closed = false;
    codes.closePopup = [&] { closed = true; };
    codes.submit("spring_gift");
    client.settle();
    EXPECT_FALSE(closed);
    ASSERT_EQ(client.alerts.shown.size(), 1u);
    EXPECT_EQ(client.alerts.shown[0].text, text("lost_connect"));
    EXPECT_FALSE(client.busy.showing());
}

// No log-in is needed here, as the marker is handled on the device. After the marker comes the
// number of the progress record, then the new value: ~^~_3_17 leaves 17 in n3_LastNodeIndex, and
// ~^~nod_3_4 leaves 4 in n3_LastEpisodeIndex.
TEST_F(ConfigTest, TheDeveloperMarkerEditsTheProgressInsteadOfSendingACode) {
    EpisodeData progress("n3");
    progress.markDirty();
    // The edits apply only to progress that is already on disc, so n3 has to be saved before the
    // first submit.
    progress.saveToDisc("n3");
    CodeRedemption codes(*social, &client.alerts, &client.busy);
    codes.submit("~^~_3_17");
    codes.submit("~^~nod_3_4");
    codes.submit("~^~_9_5"); // no progress file: nothing
    codes.submit("~^~_3_x"); // not a number: nothing
    client.settle();
    EXPECT_TRUE(http.sent.empty());
    EXPECT_TRUE(client.alerts.shown.empty());
    EXPECT_EQ(EpisodeData::loadIntData("n3_LastNodeIndex").data(), 17);
    EXPECT_EQ(EpisodeData::loadIntData("n3_LastEpisodeIndex").data(), 4);
    // An edit aimed at missing progress must not create a record as a side effect.
    EXPECT_FALSE(std::filesystem::exists(DiscSaveable::recordPath("n9_LastNodeIndex")));

    CodeRedemption renamed(*social, &client.alerts, &client.busy, "#dev#");
    renamed.submit("~^~_3_2");
    client.settle();
    EXPECT_EQ(client.alerts.shown.size(), 1u) << "another marker: the text is a code";
}

} // namespace
} // namespace amorelle
