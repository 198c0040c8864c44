/*
 * Drives the skin editor on a test stage and checks the look it shows, the prices it asks, the
 * orders it posts and the progress it stores. A test first sets what the editor reads on opening
 * (flags, stored numbers, crystals, unlocked content), then opens the stage, calls the tap
 * handlers and runs the engine so that questions, server answers and animations can arrive.
 * Finishing goes through a question about the look and, when locked items are worn, a second one
 * about the price. Table-driven cases cover the wrapping of each mode's list and the building of
 * number lists from item identifiers.
 */
#include "EditorStage.h"
#include "server/wire/WireEndpoints.h"

#include "flow/SceneNames.h"
#include "platform/Image.h"
#include "platform/SpriteRenderer.h"
#include "platform/FileIO.h"
#include "platform/Text.h"
#include "platform/WorkerPool.h"
#include "story/Character_HERO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace amorelle {
namespace {

using testing::EditorStage;

// GoogleTest builds a new fixture object for each test, so each one gets its own stage and can
// change flags, progress and crystals without touching the next.
class SkinEditorTest : public ::testing::Test {
protected:
    // Dereferences the stage's editor directly, so the tests here use it only after stage.open().
    SkinEditor& editor() { return *stage.editor; }
    // Searches the active scene again at each call, so it shows the editor's heroine only while
    // the editor's scene is the active one. The name must be an existing child of Heroine that has
    // a SpriteRenderer, because both lookups are dereferenced.
    SpriteRenderer& layer(const char* name) {
        return *stage.engine.scenes()
                    .activeScene()
                    .find(std::string("Heroine/") + name)
                    ->getComponent<SpriteRenderer>();
    }
    // Finishing with the look as it is: "yes" to the heroine's first question.
    void finish() {
        editor().completeTAped();
        // Answer 0 is meant for the look question, so it is given only once that question is up.
        // If locked items are worn, the price question follows and the caller has to wait for it
        // separately.
        stage.waitForQuestion();
        stage.answers().variantSelected(0);
    }
    // Puts a saved look in place; call it before stage.open(), because the editor picks its
    // starting numbers from there. The accessory goes through a setter of its own, and -1 means
    // none.
    void store(int body, int hair, int clothes, int accessory) {
        stage.progress().setValueForKey("bodyNum", body);
        stage.progress().setValueForKey("hairNum", hair);
        stage.progress().setValueForKey("clothesNum", clothes);
        stage.progress().setAccessoriesNum(accessory);
    }
    // The order matches the indexes given to variantSelected for the look question: 0 is yes, 1
    // goes back to editing.
    std::vector<std::string> lookUpAnswers() {
        return {Localization::instance().getText("ed_look_yes"),
                Localization::instance().getText("ed_look_back")};
    }

    EditorStage stage;
};

TEST_F(SkinEditorTest, FreshNovelOpensInBodyModeWithTheFirstOfferedLook) {
    // Flags are set before open() because they decide the opening mode: this one leads to body
    // mode, while offerClothes in the next test leads to clothes mode.
    stage.manager->editorFlags.askForFirstLook();
    stage.open();
    EXPECT_EQ(editor().look().mode(), SkinEditor::BodyMode);
    EXPECT_EQ(editor().look().body(), 0);
    EXPECT_EQ(editor().look().hair(), 0);
    EXPECT_EQ(editor().look().clothes(), 11) << "clothes 10 is blocked";
    EXPECT_EQ(editor().look().wardrobe().clothesOffered(), (std::vector<int32_t>{11, 16}));
    EXPECT_EQ(editor().look().accessory(), -1);
    EXPECT_EQ(stage.engine.scenes().activeScene().find("Heroine")->getComponent<SpriteRenderer>()->sprite,
              stage.heroine->bodies[0]);
    EXPECT_EQ(layer("Hair").sprite, stage.heroine->hairDesc[0].Sprite());
    // Item numbers are not list positions: clothes 11 sit at index 1 of clothesDesc, behind the
    // blocked 10, so the layer is compared with entry 1.
    EXPECT_EQ(layer("Clothes").sprite, stage.heroine->clothesDesc[1].Sprite());
    EXPECT_EQ(layer("Accessory").sprite, nullptr);
    // The selected mode's icon is full white and larger, the others dimmed.
    EXPECT_FLOAT_EQ(editor().views().modeIcons[0]->color.a, 1);
    EXPECT_FLOAT_EQ(editor().views().modeIcons[0]->transform().localScale().x, 1.2f);
    EXPECT_FLOAT_EQ(editor().views().modeIcons[2]->color.a, 0.8f);
    EXPECT_TRUE(editor().views().aplyBtn->activeSelf());
    EXPECT_FALSE(editor().views().buyButton->activeSelf());
}

// An offer made by the story replaces the usual 11 and 16, so 12 and 15 can be worn here although
// neither is offered otherwise. Stored numbers that are in the offer are kept together with their
// positions, here 15 at index 1.
TEST_F(SkinEditorTest, StoryClothesChangeOffersExactlyItsNumbersEvenWhenBlocked) {
    stage.manager->editorFlags.offerClothes({12, 15});
    store(1, 2, 15, 1);
    stage.open();
    EXPECT_EQ(editor().look().mode(), SkinEditor::ClothesMode);
    EXPECT_EQ(editor().look().wardrobe().clothesOffered(), (std::vector<int32_t>{12, 15}));
    EXPECT_EQ(editor().look().wardrobe().clothesPosition(), 1);
    EXPECT_EQ(editor().look().clothes(), 15);
    EXPECT_EQ(editor().look().accessory(), 1);
    EXPECT_EQ(editor().look().wardrobe().accessoryPosition(), 1);
    // Starting from 15 at position 1, the first tap wraps to 12 at position 0, the second reaches
    // 15 and the third wraps again.
    std::vector<int32_t> seen;
    for (int i = 0; i < 3; ++i) {
        editor().nextTaped(0);
        seen.push_back(editor().look().clothes());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{12, 15, 12}));
}

// Without a story offer the list is 11 and 16, so the stored 12 is not in it and position 0 is
// taken. Accessory 7 is not offered either, but accessories may be absent, so number and position
// both become -1 instead of moving to the first one.
TEST_F(SkinEditorTest, StoredNumbersNotOfferedFallBackToTheFirstClothesAndNoAccessory) {
    store(0, 0, 12, 7);
    stage.open();
    EXPECT_EQ(editor().look().clothes(), 11);
    EXPECT_EQ(editor().look().wardrobe().clothesPosition(), 0);
    EXPECT_EQ(editor().look().accessory(), -1);
    EXPECT_EQ(editor().look().wardrobe().accessoryPosition(), -1);
}

struct WrapCase {
    // Also used as the test's name suffix, so it may hold only characters GoogleTest accepts
    // there: letters and digits, no spaces.
    const char* name;
    int32_t mode;
    // Only the sign counts: above zero taps next, anything else taps previous.
    int step;
    // The expected number after each tap; its length also sets how many taps are made.
    std::vector<int32_t> seen;
};
// GoogleTest finds this by argument type and prints the case's name in its messages; without it a
// failing case would be shown as raw bytes.
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class SkinEditorWrapTest : public SkinEditorTest, public ::testing::WithParamInterface<WrapCase> {};

// What the mode's number is after each tap, from the first look of a fresh novel.
int32_t shownNumber(const SkinEditor& editor) {
    switch (editor.look().mode()) {
    case SkinEditor::BodyMode:
        return editor.look().body();
    case SkinEditor::HairMode:
        return editor.look().hair();
    case SkinEditor::ClothesMode:
        return editor.look().clothes();
    // Accessory mode has no case label of its own and is served here.
    default:
        return editor.look().accessory();
    }
}

TEST_P(SkinEditorWrapTest, StepsWrapAroundTheList) {
    stage.open();
    editor().modeSelected(GetParam().mode);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < GetParam().seen.size(); ++i) {
        if (GetParam().step > 0)
            editor().nextTaped(0);
        else
            editor().prevTaped(0);
        seen.push_back(shownNumber(editor()));
    }
    EXPECT_EQ(seen, GetParam().seen);
}

// The starting number is not in the expected lists: body 0 stepped back gives 2, then 1, then 0.
// Clothes have two entries, 11 and 16, so both directions give the same sequence. For accessories
// "none" is a stop of its own: forward from -1 comes 0, 1, 2, then -1 again, and back from -1
// comes 2.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, SkinEditorWrapTest,
    ::testing::Values(WrapCase{"BodyForward", SkinEditor::BodyMode, 1, {1, 2, 0}},
                      WrapCase{"BodyBack", SkinEditor::BodyMode, -1, {2, 1, 0}},
                      WrapCase{"HairBack", SkinEditor::HairMode, -1, {2, 1, 0}},
                      WrapCase{"ClothesForward", SkinEditor::ClothesMode, 1, {16, 11}},
                      WrapCase{"ClothesBack", SkinEditor::ClothesMode, -1, {16, 11}},
                      WrapCase{"AccessoryForward", SkinEditor::AccessoryMode, 1, {0, 1, 2, -1, 0}},
                      WrapCase{"AccessoryBack", SkinEditor::AccessoryMode, -1, {2, 1, 0, -1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// One tap forward from none gives accessory 0 and one tap back returns to none. The layer's sprite
// must then be null, or the heroine would go on wearing the picture just taken off.
TEST_F(SkinEditorTest, AccessoryLayerFollowsTheChosenAccessoryAndIsEmptyForNone) {
    stage.open();
    editor().modeSelected(SkinEditor::AccessoryMode);
    editor().nextTaped(0);
    EXPECT_EQ(layer("Accessory").sprite, stage.heroine->accessDesc[0].Sprite());
    editor().prevTaped(0);
    EXPECT_EQ(layer("Accessory").sprite, nullptr);
}

TEST_F(SkinEditorTest, PriceBadgeComesOnceForALockedItemAndGoesOnceForAFreeOne) {
    // Marks hair 1 as already unlocked before the editor opens. Three taps then meet each kind of
    // item: hair 1 is unlocked, hair 2 costs 20, and the third tap wraps to the free hair 0.
    stage.social->wallet().contentArrived(R"({"h":"1"})");
    stage.open();
    GameObject& badge = *editor().views().coinInfo;
    Image& badgeBack = *badge.getComponent<Image>();
    editor().modeSelected(SkinEditor::HairMode);

    editor().nextTaped(0);
    EXPECT_EQ(editor().look().hair(), 1);
    EXPECT_EQ(editor().shownPrice(), 0) << "hair 1 costs 30 but is unlocked";
    EXPECT_TRUE(editor().views().aplyBtn->activeSelf());
    EXPECT_FALSE(badge.activeInHierarchy());

    editor().nextTaped(0);
    EXPECT_EQ(editor().shownPrice(), 20);
    EXPECT_TRUE(editor().offer().badgeShown());
    EXPECT_TRUE(editor().views().buyButton->activeSelf());
    EXPECT_FALSE(editor().views().aplyBtn->activeSelf());
    EXPECT_EQ(editor().views().priceOfItem->text(), "20");
    // Half a second is enough for the badge to come in fully, so a later drop in alpha would mean
    // that it had started again.
    stage.engine.runFor(0.5);
    EXPECT_FLOAT_EQ(badgeBack.color.a, 1);
    // Shown already: refreshing the same paid item does not bring the badge in again.
    editor().modeSelected(SkinEditor::HairMode);
    // A single frame, on purpose: a restarted entrance would still be partly transparent here,
    // while a longer run would hide the restart.
    stage.engine.runFrame();
    EXPECT_FLOAT_EQ(badgeBack.color.a, 1);

    editor().nextTaped(0);
    EXPECT_EQ(editor().look().hair(), 0);
    // The offer's state changes at once, but the badge object is switched off only after its way
    // out, hence the run before the last check.
    EXPECT_FALSE(editor().offer().badgeShown());
    EXPECT_TRUE(editor().views().aplyBtn->activeSelf());
    stage.engine.runFor(0.5);
    EXPECT_FALSE(badge.activeSelf());
}

// Until the unlocked content has arrived the editor cannot tell what the player already owns, so
// the price stays 0. The same tap to hair 1 shows 30 in the buying test below, where that content
// is there.
TEST(SkinEditorWithoutUnlockedContentTest, NothingIsCharged) {
    EditorStage stage(EditorStage::UnlockedContent::NotArrived);
    stage.open();
    stage.editor->modeSelected(SkinEditor::HairMode);
    stage.editor->nextTaped(0);
    EXPECT_EQ(stage.editor->shownPrice(), 0);
}

TEST_F(SkinEditorTest, BuyingOneItemChargesItOnceTheServerAnswers) {
    stage.social->setCoinsCount(35);
    stage.open();
    editor().modeSelected(SkinEditor::HairMode);
    editor().nextTaped(0);
    ASSERT_EQ(editor().shownPrice(), 30);
    editor().buyTaped();
    stage.engine.runFor(0.5);
    ASSERT_EQ(stage.http.postsTo(wire::Endpoint::unlockContent).size(), 1u);
    // Item number and price travel as JSON strings, so the comparisons are with "1" and "30" and
    // not with numbers.
    const auto sent = nlohmann::json::parse(stage.http.postsTo(wire::Endpoint::unlockContent)[0].data);
    EXPECT_EQ(sent["v"], "1");
    EXPECT_EQ(sent["p"], "30");
    EXPECT_EQ(sent["n_n"], "9");
    // 35 crystals less the price of 30.
    EXPECT_EQ(stage.social->coinsCount(), 5);
    EXPECT_EQ(editor().shownPrice(), 0) << "the bought hair now shows as free";
    EXPECT_TRUE(editor().views().aplyBtn->activeSelf());

    // Hair 2 costs 20: with 5 crystals left nothing is bought.
    editor().nextTaped(0);
    editor().buyTaped();
    stage.engine.runFor(0.5);
    EXPECT_EQ(stage.http.postsTo(wire::Endpoint::unlockContent).size(), 1u);
    EXPECT_EQ(stage.social->coinsCount(), 5);
}

// The server answers a frame or more later: a tap on buy meanwhile, or on done, orders nothing more and
// charges nothing more.
TEST_F(SkinEditorTest, TapsWhileAnUnlockIsAnsweredOrderNothingMore) {
    stage.social->setCoinsCount(100);
    stage.open();
    editor().modeSelected(SkinEditor::HairMode);
    editor().nextTaped(0);
    ASSERT_EQ(editor().shownPrice(), 30);
    editor().buyTaped();
    // Shows that the order is still open; otherwise the two taps below would test an ordinary
    // purchase that had already ended.
    ASSERT_TRUE(editor().purchase().waiting());
    editor().buyTaped();
    editor().completeTAped();
    // The answer arrives during this run. One charge leaves 100 - 30 = 70; a second one would have
    // left 40.
    stage.engine.runFor(0.5);
    EXPECT_EQ(stage.http.postsTo(wire::Endpoint::unlockContent).size(), 1u);
    EXPECT_EQ(stage.social->coinsCount(), 70);
    EXPECT_FALSE(editor().purchase().waiting());
    EXPECT_FALSE(editor().questions().asking()) << "done was tapped while the unlock was waited on";
}

// Clothes 12 cost 50 and hair 2 costs 20, so the price question asks for 70 in total. Both orders
// travel in the array of a single request, clothes first and hair second, and the 100 crystals
// drop to 30.
TEST_F(SkinEditorTest, FinishingWithLockedClothesAndHairPaysTheTotalInTwoOrders) {
    stage.manager->editorFlags.offerClothes({11, 12});
    store(0, 2, 12, -1);
    stage.social->setCoinsCount(100);
    stage.open();
    finish();
    stage.waitForQuestion();
    ASSERT_EQ(stage.answers().needpay, 2);
    EXPECT_EQ(stage.answers().currentPrice, 70);
    EXPECT_EQ(stage.answers().texts.back()->text(), "70");
    // In the price question -1 pays the total, 0 goes back to editing and 1 changes to free items.
    // These differ from the look question, where 0 is yes.
    stage.answers().variantSelected(-1);
    // Leaves time for the server's answer, the charge and the change to the story scene.
    stage.engine.runFor(2);

    EXPECT_EQ(stage.social->coinsCount(), 30);
    const auto orders = stage.http.postsTo(wire::Endpoint::unlockMultiContent);
    ASSERT_EQ(orders.size(), 1u);
    const auto sent = nlohmann::json::parse(orders[0].data)["j"];
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["v"], "12");
    EXPECT_EQ(sent[0]["p"], "50");
    EXPECT_EQ(sent[0]["m"], ProtoContentOrder::getKeyForContentType(ContentType::ClothesType));
    EXPECT_EQ(sent[1]["v"], "2");
    EXPECT_EQ(sent[1]["p"], "20");
    EXPECT_EQ(sent[1]["m"], ProtoContentOrder::getKeyForContentType(ContentType::HairType));
    EXPECT_EQ(stage.activeSceneName(), "Novel");
    EXPECT_EQ(stage.progress().getValueForKey("clothesNum"), 12);
}

// The same look costing 70 as in the test before, but with 60 crystals: nothing is sent, nothing
// is charged and the editor's scene stays.
TEST_F(SkinEditorTest, TooFewCrystalsForTheTotalKeepsTheQuestionOpen) {
    stage.manager->editorFlags.offerClothes({11, 12});
    store(0, 2, 12, -1);
    stage.social->setCoinsCount(60);
    stage.open();
    finish();
    stage.waitForQuestion();
    stage.answers().variantSelected(-1);
    stage.engine.runFor(1);
    EXPECT_EQ(stage.social->coinsCount(), 60);
    EXPECT_TRUE(stage.http.postsTo(wire::Endpoint::unlockMultiContent).empty());
    EXPECT_EQ(stage.activeSceneName(), sceneNames::skinEditor);
}

TEST_F(SkinEditorTest, FreeItemsAnswerTakesFreeOnesAndAsksTheLookAgain) {
    // The free 11 comes second on purpose. The change from 12 must then move the stored position
    // from 0 to 1 as well, which a free item in first place would not show.
    stage.manager->editorFlags.offerClothes({12, 11});
    store(0, 2, 12, 1);
    stage.open();
    finish();
    stage.waitForQuestion();
    stage.answers().variantSelected(1);
    EXPECT_EQ(editor().look().hair(), 0);
    EXPECT_EQ(layer("Hair").sprite, stage.heroine->hairDesc[0].Sprite());
    EXPECT_EQ(editor().look().clothes(), 11);
    EXPECT_EQ(editor().look().wardrobe().clothesPosition(), 1);
    EXPECT_EQ(layer("Clothes").sprite, stage.heroine->clothesDesc[1].Sprite());
    EXPECT_EQ(editor().look().accessory(), -1);
    EXPECT_EQ(layer("Accessory").sprite, nullptr);
    // Taking the free items does not finish by itself: the look has changed, so the look question
    // comes again, recognised by needpay being -1.
    stage.waitForQuestion();
    EXPECT_EQ(stage.answers().needpay, -1);
    EXPECT_EQ(stage.answers().texts[0]->text(), lookUpAnswers()[0]);
    // Nothing left to pay: yes now completes at once.
    stage.answers().variantSelected(0);
    stage.engine.runFor(2);
    EXPECT_EQ(stage.activeSceneName(), "Novel");
    EXPECT_TRUE(stage.http.postsTo(wire::Endpoint::unlockMultiContent).empty());
}

TEST_F(SkinEditorTest, GoingBackFromEitherQuestionResumesEditing) {
    // The only clothes offered cost 50, so the price question is sure to follow the look question
    // and both ways back can be tried.
    stage.manager->editorFlags.offerClothes({12});
    store(0, 0, 12, -1);
    stage.open();
    editor().completeTAped();
    stage.waitForQuestion();
    stage.answers().variantSelected(1);
    EXPECT_EQ(stage.activeSceneName(), sceneNames::skinEditor);
    // Asking a second time also shows that going back left the editor able to finish again.
    finish();
    stage.waitForQuestion();
    ASSERT_EQ(stage.answers().needpay, 2);
    stage.answers().variantSelected(0);
    stage.engine.runFor(1);
    EXPECT_EQ(stage.activeSceneName(), sceneNames::skinEditor);
    EXPECT_EQ(editor().look().clothes(), 12);
    EXPECT_EQ(
        stage.engine.scenes().activeScene().find("Heroine")->getComponent<Character_HERO>()->currentEmotion,
        DialogueEmotion::Default);
}

// Hair and clothes are never touched, so the stored 0 and 11 are the numbers the editor opened
// with. Everything chosen is free, so the 10 crystals stay and no price question has to be
// answered.
TEST_F(SkinEditorTest, CompletionStoresTheFourNumbersAndOpensTheStory) {
    stage.manager->editorFlags.askForFirstLook();
    stage.social->setCoinsCount(10);
    stage.open();
    editor().nextTaped(0); // body 1
    editor().modeSelected(SkinEditor::AccessoryMode);
    editor().nextTaped(0);
    editor().nextTaped(0);
    editor().nextTaped(0); // accessory 2, free
    finish();
    stage.engine.runFor(2);
    EXPECT_EQ(stage.activeSceneName(), "Novel");
    EXPECT_TRUE(stage.manager->editorFlags.SkinEditorCpmpleted());
    EXPECT_EQ(stage.social->coinsCount(), 10);
    // Reads the episode back from disc instead of asking the stage's progress, so a look that was
    // changed only in memory would fail here.
    auto stored = DiscSaveable::LoadFromDisc<EpisodeData>(EditorStage::novel);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->getValueForKey("bodyNum"), 1);
    EXPECT_EQ(stored->getValueForKey("hairNum"), 0);
    EXPECT_EQ(stored->getValueForKey("clothesNum"), 11);
    EXPECT_EQ(stored->getAccessoriesNum(), 2);
}

// Looks are decoded when first wanted: in a mode, the looks a tap on next or previous would show are
// decoded ahead, and a look the editor does not offer never is.
TEST_F(SkinEditorTest, TheLooksATapWouldShowNextAreDecodedAheadAndNoOthers) {
    WorkerPool pool(2);
    auto decoding = std::make_shared<PictureDecoding>(pool, stage.engine.mainThread());
    // Gives each clothes item a picture that is decoded only when wanted, keeping its title,
    // identifier and number. This is done before open(), so the editor never sees the earlier
    // pictures.
    for (SpritedDecription& item : stage.heroine->clothesDesc) {
        const auto path = std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels" / "art" / "heroine" /
                          (item.Title() + ".png");
        auto texture = Texture::decodeWhenWanted(readWholeFile(path).value(), item.Title(), decoding);
        item = SpritedDecription(item.Title(), "", Sprite::whole(texture.value()), item.Id(), item.Intfield(),
                                 false);
    }
    stage.open();
    editor().modeSelected(SkinEditor::ClothesMode);
    stage.engine.runFrames(2);
    // A texture has no surface until its picture is decoded, which makes the surface a sign of
    // whether decoding took place.
    auto decoded = [&](size_t at) {
        return stage.heroine->clothesDesc[at].Sprite()->texture()->surface() != nullptr;
    };
    EXPECT_EQ(editor().look().clothes(), 11);
    EXPECT_TRUE(decoded(4)) << "clothes 16, next and previous of 11";
    // Indexes 0, 2 and 3 are the clothes outside the offered 11 and 16; no tap can reach them, so
    // decoding them would be wasted work.
    for (size_t blocked : {0u, 2u, 3u}) EXPECT_FALSE(decoded(blocked)) << blocked;
}

struct IdListCase {
    const char* name;
    std::vector<std::string> ids;
    std::vector<std::string> blocked;
    std::vector<int32_t> expected;
};
void PrintTo(const IdListCase& c, std::ostream* os) {
    *os << c.name;
}

class IdListTest : public ::testing::TestWithParam<IdListCase> {};

// Only the identifier matters for the list, so title and sprite are left empty. Order follows the
// items and not the size of the numbers: 3, 1, 20 stays as it is.
TEST_P(IdListTest, NumbersInOrderWithoutTheBlocked) {
    std::vector<SpritedDecription> items;
    for (const std::string& id : GetParam().ids) items.emplace_back("", "", nullptr, id, 0, false);
    EXPECT_EQ(SkinEditor::CreateMassiveIdsFromListDescr(items, GetParam().blocked), GetParam().expected);
}

// In BlockedMissing three blocked entries meet two items, so the result's length cannot be worked
// out by subtracting one count from the other. An identifier has to be a number as a whole: "4a"
// is left out and not read as 4.
INSTANTIATE_TEST_SUITE_P(
    Lists, IdListTest,
    ::testing::Values(IdListCase{"NoBlockedList", {"3", "1", "20"}, {}, {3, 1, 20}},
                      IdListCase{"BlockedSkipped", {"3", "1", "20"}, {"1"}, {3, 20}},
                      // A blocked identifier the heroine does not have leaves no zero behind.
                      IdListCase{"BlockedMissing", {"3", "1"}, {"7", "7", "1"}, {3}},
                      IdListCase{"NotANumberLeftOut", {"3", "x", "4a", "5"}, {}, {3, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle
