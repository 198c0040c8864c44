/*
 * Checks how the story's choice list lays out its options, which index it reports and when it
 * closes. Tests fill the list through prepareWith, then look at which buttons are on and what they
 * say, or pick with variantSelected or a button's click. An option offered as paid leaves its own
 * button off and appears on the last button, while needpay remembers its index, or -1 when nothing
 * is to be paid. The callback writes the reported index into picked.
 */
#include "StoryScene.h"

#include "platform/Assets.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "platform/Button.h"
#include "story/DialogVariantsUI.h"

#include <gtest/gtest.h>

namespace amorelle::testing {
namespace {

DialogueCaseVariant option(std::string key, bool paid = false, int price = 0) {
    DialogueCaseVariant variant;
    variant.text = std::move(key);
    variant.isPaid = paid;
    variant.price = price;
    return variant;
}

// The choice list of the real story scene: four option buttons and the paid button last.
class DialogVariantsUITest : public StorySceneTest {
protected:
    void SetUp() override {
        // Each row of the table is a key, the Russian text and the English text; the tests expect
        // the English column.
        scene.useEpisode(DialogueGraph{}, "tea\tЧай\tTea\ncoffee\tКофе\tCoffee\nwine\tВино\tWine\n");
        scene.open();
        list = scene.bubble().dialogVariantsUI;
    }

    std::vector<bool> buttonsOn() const {
        std::vector<bool> on;
        // Reads each button's own switch, not its state in the hierarchy, so the answer does not
        // depend on whether the list itself is on.
        for (GameObject* button : list->buttons) on.push_back(button->activeSelf());
        return on;
    }

    DialogVariantsUI* list = nullptr;
    // A value that no pick reports; -1 would not do, because the paid button uses it.
    int picked = -5;
    std::function<void(int)> pick = [this](int index) { picked = index; };
};

TEST_F(DialogVariantsUITest, ButtonsPastTheOptionsAreOff) {
    ASSERT_EQ(list->buttons.size(), 5u);
    list->prepareWith({option("tea"), option("coffee")}, false, pick);
    EXPECT_EQ(buttonsOn(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(list->texts[0]->text(), "Tea");
    EXPECT_EQ(list->texts[1]->text(), "Coffee");
    EXPECT_EQ(list->needpay, -1);
}

TEST_F(DialogVariantsUITest, PaidOptionMovesToTheLastButtonWithItsPrice) {
    // Option 1 is the paid one: its own button goes off, the last button, index 4, comes on for
    // it, and options 0 and 2 keep their places.
    list->prepareWith({option("tea"), option("wine", true, 15), option("coffee")}, true, pick);
    EXPECT_EQ(buttonsOn(), (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(list->needpay, 1);
    // The paid button owns the last two texts, the option's words and then its price, so there is
    // one text more than there are buttons.
    EXPECT_EQ(list->texts[list->texts.size() - 2]->text(), "Wine");
    EXPECT_EQ(list->texts.back()->text(), "15");
    EXPECT_TRUE(list->coinInfo->activeSelf());
    // The buttons that are on stand together, with no gap where option 1 was.
    EXPECT_EQ(list->buttons[2]->rectTransform()->anchoredPosition.y, -(110 + list->buttonSpacing));
}

// More options than the scene built buttons for: each gets a button of its own before the paid one,
// and each reports its own index.
TEST_F(DialogVariantsUITest, LongListGrowsButtonsAndThePaidButtonCarriesOnlyThePaidOption) {
    // Six options need six buttons and the scene has four, so two are added and the paid one moves
    // to index 6. With payment, option 4 moves there and button 4 goes off; without it, button 4
    // stays on and button 6 is off.
    struct Case {
        bool needPay;
        std::vector<bool> on;
    };
    for (const Case& c : {Case{true, {true, true, true, true, false, true, true}},
                          Case{false, {true, true, true, true, true, true, false}}}) {
        SCOPED_TRACE(c.needPay ? "paid" : "free");
        list->prepareWith({option("tea"), option("coffee"), option("tea"), option("coffee"),
                           option("wine", true, 15), option("tea")},
                          c.needPay, pick);
        // Seven in both rounds: the second finds the buttons added by the first and adds no more.
        ASSERT_EQ(list->buttons.size(), 7u);
        EXPECT_EQ(buttonsOn(), c.on);
        EXPECT_EQ(list->texts[5]->text(), "Tea");
        // A pick closes the list, so each round has to open it before its click.
        list->gameObject().setActive(true);
        list->buttons[5]->getComponent<Button>()->click();
        EXPECT_EQ(picked, 5) << "the sixth option is picked by its own button";
        picked = -5;
    }
    // The column is as tall as its buttons, so the list scrolls when they do not fit.
    EXPECT_EQ(list->column->rectTransform()->sizeDelta.y, 6 * 110 + 5 * list->buttonSpacing);
}

TEST_F(DialogVariantsUITest, PaidOptionsAreOfferedFreeWhenPaymentIsNotNeeded) {
    list->prepareWith({option("tea"), option("wine", true, 15)}, false, pick);
    EXPECT_EQ(buttonsOn(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(list->needpay, -1);
}

TEST_F(DialogVariantsUITest, OnlyTheFirstPaidOptionIsOfferedAsPaid) {
    // Only option 0 moves to the paid button. Option 1 is marked paid as well but stays on its own
    // button, and the price is 15, not 30.
    list->prepareWith({option("wine", true, 15), option("coffee", true, 30)}, true, pick);
    EXPECT_EQ(list->needpay, 0);
    EXPECT_EQ(list->currentPrice, 15);
    EXPECT_EQ(buttonsOn(), (std::vector<bool>{false, true, false, false, true}));
}

// One comparison: the stored value stands on the left and key on the right, so value 5, larger and
// key 3 reads as 5 > 3. When stored is false, the option asks about a parameter that was not
// written.
struct ConditionCase {
    const char* name;
    bool stored;
    int value;
    ConditionEnum comparison;
    int key;
    bool holds;
};

TEST_F(DialogVariantsUITest, ConditionedOptionsAreDimmedWhenTheirTestFails) {
    const ConditionCase cases[] = {
        {"absent reads as 0, equal 0", false, 0, ConditionEnum::equal, 0, true},
        {"absent reads as 0, larger than 0", false, 0, ConditionEnum::larger, 0, false},
        {"stored 5 larger than 3", true, 5, ConditionEnum::larger, 3, true},
        {"stored 5 less than 3", true, 5, ConditionEnum::less, 3, false},
        {"unknown comparison never holds", true, 0, static_cast<ConditionEnum>(7), 0, false},
    };
    // The last case fails its test, which leaves option 1 dimmed for the pick after the loop.
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one progress record, so the value left by the case before is cleared
        // first.
        scene.progress().setValueForKey("courage", 0);
        if (c.stored) scene.progress().setValueForKey("courage", c.value);
        DialogueCaseVariant conditioned = option(c.stored ? "coffee" : "tea");
        conditioned.isCondition = true;
        conditioned.condParName = c.stored ? "courage" : "never_set";
        conditioned.condition.cond = c.comparison;
        conditioned.condition.key = c.key;
        list->prepareWith({option("tea"), conditioned}, false, pick);
        const float alpha = c.holds ? 1.0f : DialogVariantsUI::dimmedAlpha;
        EXPECT_FLOAT_EQ(list->texts[1]->color.a, alpha);
        EXPECT_FLOAT_EQ(list->images[1]->color.a, alpha);
        // Option 0 has no condition and shows that dimming touches only the option whose test
        // failed.
        EXPECT_FLOAT_EQ(list->texts[0]->color.a, 1);
    }
    // A dimmed option can still be picked.
    list->variantSelected(1);
    EXPECT_EQ(picked, 1);
}

TEST_F(DialogVariantsUITest, PaidButtonAcceptsExactlyThePriceAndRefusesLess) {
    scene.social->setCoinsCount(14);
    list->prepareWith({option("tea"), option("wine", true, 15)}, true, pick);
    list->gameObject().setActive(true);
    // The paid button passes -1, and the list puts the index kept in needpay in its place. With 14
    // crystals against a price of 15 it returns without calling back or closing.
    list->variantSelected(-1);
    EXPECT_EQ(picked, -5) << "too few crystals: nothing is picked";
    EXPECT_TRUE(list->gameObject().activeSelf()) << "the list stays open";
    EXPECT_EQ(list->needpay, 1);

    scene.social->setCoinsCount(15);
    list->variantSelected(-1);
    EXPECT_EQ(picked, 1) << "the paid option's own index is reported";
    EXPECT_FALSE(list->gameObject().activeSelf());
    EXPECT_EQ(list->needpay, -1);
    EXPECT_EQ(scene.social->coinsCount(), 15) << "the list only checks; the story charges";
}

TEST_F(DialogVariantsUITest, OptionTextsFallBackToKeysAndToTheGlobalTable) {
    // Without the episode's own table the key itself is shown.
    scene.manager->resourceManager->curLocal = nullptr;
    list->prepareWith({option("tea")}, false, pick);
    EXPECT_EQ(list->texts[0]->text(), "tea");
    Localization::instance().loadTable("ed_buy\tКупить\tBuy\n");
    // The extra true makes the list read the global table, where ed_buy was just loaded.
    list->prepareWith({option("ed_buy")}, false, true, pick);
    EXPECT_EQ(list->texts[0]->text(), "Buy");
    // The global table is shared by the whole process, so the shipped one is loaded again for the
    // tests that follow.
    Localization::instance().loadTableFile(Assets::file("localization.tsv"));
}

TEST_F(DialogVariantsUITest, APickWithNoCallbackOnlyCloses) {
    list->prepareWith({option("tea")}, false, nullptr);
    list->gameObject().setActive(true);
    list->variantSelected(0);
    EXPECT_FALSE(list->gameObject().activeSelf());
}

} // namespace
} // namespace amorelle::testing
