/*
 * Checks how a character's name, faces, clothes, accessories and hair are looked up, and what
 * comes back when a number matches nothing. Small builders make sprites without a texture, so
 * results are told apart by sprite name or by address. Clothes and accessories are found by id,
 * hair and faces by position, and each kind has its own fallback.
 */
#include "story/HeroPerson.h"

#include "support/LogCapture.h"

#include "platform/Localization.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

std::shared_ptr<Sprite> picture(const std::string& name) {
    return std::make_shared<Sprite>(nullptr, Rect{}, Vec2{0.5f, 0.5f}, Sprite::defaultPixelsPerUnit, name);
}

// The sprite is named after the id, so a test can read from the returned picture which item was
// chosen.
SpritedDecription item(const std::string& id) {
    return SpritedDecription("", "", picture("item" + id), id, 0, false);
}

// The ids differ from the list positions and 7 appears twice, so a lookup by position, or one
// taking the last match, would fail the tests below.
HeroPerson describedHeroine() {
    HeroPerson hero("Алиса", "Alice");
    hero.clothesDesc = {item("3"), item("7"), item("7")};
    hero.accessDesc = {item("0"), item("2")};
    hero.hairDesc = {item("h0"), item("h1")};
    return hero;
}

TEST(Person, NameFollowsLanguageIndex) {
    Person person("Маша", "Masha");
    EXPECT_EQ(person.personNameFor(0), "Маша");
    EXPECT_EQ(person.personNameFor(1), "Masha");
    EXPECT_EQ(person.personNameFor(2), "Masha");
}

TEST(Person, ShownNameFollowsSelectedLanguage) {
    Person person("Маша", "Masha");
    // The selected language belongs to a shared instance and outlives the test, which ends with
    // index 0 selected.
    Localization::instance().setSelectedIndex(1);
    EXPECT_EQ(person.personName(), "Masha");
    Localization::instance().setSelectedIndex(0);
    EXPECT_EQ(person.personName(), "Маша");
}

TEST(Person, FacePastTheListIsNone) {
    Person person;
    person.emotions = {picture("angry"), picture("fear")};
    EXPECT_EQ(person.getSpriteForIndex(1)->name(), "fear");
    EXPECT_EQ(person.getSpriteForIndex(2), nullptr);
    EXPECT_EQ(person.getSpriteForIndex(-1), nullptr);
}

TEST(HeroPerson, ClothesAndAccessoriesFoundByDecimalIdFirstMatchWins) {
    HeroPerson hero = describedHeroine();
    // Comparing addresses tells the two items with id 7 apart, which their names could not.
    EXPECT_EQ(hero.getClothesForNumber(7), &hero.clothesDesc[1]);
    // Position 1 exists but no item has the id 1, so nothing is found.
    EXPECT_EQ(hero.getClothesForNumber(1), nullptr);
    EXPECT_EQ(hero.getAccessoriesForNumber(2), &hero.accessDesc[1]);
    EXPECT_EQ(hero.getAccessoriesForNumber(-1), nullptr);
    EXPECT_EQ(hero.getAccessoriesSpriteForNumber(-1), nullptr);
    EXPECT_EQ(hero.getAccessoriesSpriteForNumber(5), nullptr);
    EXPECT_EQ(hero.getAccessoriesSpriteForNumber(0)->name(), "item0");
}

TEST(HeroPerson, HairOutsideTheListFallsBackToFirst) {
    HeroPerson hero = describedHeroine();
    EXPECT_EQ(hero.getHairForNumber(1), &hero.hairDesc[1]);
    EXPECT_EQ(hero.getHairForNumber(2), &hero.hairDesc[0]);
    EXPECT_EQ(hero.getHairForNumber(-3), &hero.hairDesc[0]);
    // With an empty hair list there is no first item to fall back to, so the result is null.
    EXPECT_EQ(HeroPerson().getHairForNumber(0), nullptr);
}

TEST(HeroPerson, UnknownClothesFallBackToFirstItemWithWarnings) {
    // The capture has to exist before the lookups whose messages it collects.
    testing::LogCapture log;
    HeroPerson hero = describedHeroine();
    EXPECT_EQ(hero.getClothesSpriteForNumber(7)->name(), "item7");
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(hero.getClothesSpriteForNumber(12)->name(), "item3");
    // A fallback writes two lines in this order: a warning, then an error that carries the
    // requested number.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].text, "ПРОВЕРЬТЕ ОДЕЖДУ ГГ");
    EXPECT_EQ(log.lines()[1].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[1].text, "HeroPerson_75 Hero Clothes is NULL for number=12");
}

TEST(HeroPerson, NoClothesAtAllGivesNoLayer) {
    testing::LogCapture log;
    EXPECT_EQ(HeroPerson().getClothesSpriteForNumber(0), nullptr);
    EXPECT_TRUE(log.contains("ДОБАВЬТЕ ОДЕЖДУ ГГ"));
    EXPECT_EQ(log.errorCount(), 1);
}

} // namespace
} // namespace amorelle
