/*
 * Drives the stage presenters CharacterControl and Character_HERO on a small engine and checks, at
 * chosen moments, where the figure stands, which sprites its renderers hold and whether the
 * presenter reports itself busy. A Stage wires one presenter to a figure and two face renderers; a
 * test gives orders (person, face, show or hide), lets engine time pass and compares sprite names
 * and the x position. The checks sit around the ends of a 0.3 s slide and a 0.4 s delay before a
 * face fade, so changing those durations moves many expectations. The heroine tests also fill a
 * progress record, which must happen before the look is read from it.
 */
#include "story/CharacterControl.h"
#include "story/Character_HERO.h"

#include "StageTestSupport.h"
#include "persistence/EpisodeData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "support/KeptProgress.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace amorelle {
namespace {

using testing::solidSprite;

// Sliding in raises x from -6 to -2, so a check for x strictly between the two proves that a slide
// is under way.
constexpr Vec3 offStage{-6, 0, 0};
constexpr Vec3 onStage{-2, 0, 0};

// Names carry the owner and the list position, as in "anna_face3", so an assertion can tell whose
// face is on and which index was chosen. Fewer than six faces leaves the later emotions without a
// sprite.
std::shared_ptr<Person> personWithFaces(const std::string& name, int faces) {
    auto person = std::make_shared<Person>(name + "_ru", name + "_en");
    person->name = name;
    person->sprite = solidSprite({1, 1, 1, 1}, 1, 1, name + "_figure");
    for (int i = 0; i < faces; ++i)
        person->emotions.push_back(solidSprite({1, 1, 1, 1}, 1, 1, name + "_face" + std::to_string(i)));
    return person;
}

// Turns a null sprite into "none", so an empty renderer can be compared like a filled one and a
// failure prints readable text.
std::string nameOf(const std::shared_ptr<Sprite>& sprite) {
    return sprite ? sprite->name() : "none";
}

// Works for both presenter classes because it touches just the members they share. The members are
// references into objects made from the engine, so they are usable no longer than the Stage
// itself.
template <typename Presenter> struct Stage {
    // Must stay the first member: members are initialized in declaration order, and the object,
    // its children and their components all come from this engine.
    Engine engine;
    GameObject& object = engine.createObject("presenter");
    Presenter& presenter = object.addComponent<Presenter>();
    SpriteRenderer& figure = object.addComponent<SpriteRenderer>();
    SpriteRenderer& currentFace = object.createChild("currentEmo").template addComponent<SpriteRenderer>();
    SpriteRenderer& fadingFace = object.createChild("animEmo").template addComponent<SpriteRenderer>();

    Stage() {
        // Placed before the first frame. Just the on-stage place is handed to the presenter;
        // slides out are expected to end back at this x.
        object.transform().setLocalPosition(offStage);
        presenter.spriteRenderer = &figure;
        presenter.showPosition = onStage;
        presenter.currentEmo = &currentFace;
        presenter.animEmo = &fadingFace;
    }
    // One frame is enough to begin the scene. Tests that need a presenter set up beforehand do it
    // before this call.
    void startScene() { engine.runFrame(); }
    float x() const { return object.transform().localPosition().x; }
};

// Starts the scene before each test body, so orders given here reach a presenter that is already
// running; orders given earlier have their own test further down.
class CharacterControlTest : public ::testing::Test {
protected:
    Stage<CharacterControl> stage;
    // Six faces fill the indexes 0 to 5 that the emotion table uses, so no emotion in it lacks a
    // sprite for Anna or Boris.
    std::shared_ptr<Person> anna = personWithFaces("anna", 6);
    std::shared_ptr<Person> boris = personWithFaces("boris", 6);

    void SetUp() override { stage.startScene(); }
    // Anna on stage with her happy face, everything settled.
    void annaShownHappy() {
        stage.presenter.UpdateCharacterWithPerson(anna);
        stage.presenter.showHidePerson(true);
        stage.presenter.UpdateCharacterWithEmotion(DialogueEmotion::Happy);
        // One second is long enough for both the slide in and the fade of the first face, so the
        // tests that follow measure their times from a resting state.
        stage.engine.runFor(1.0);
        // A failed ASSERT leaves just this helper, not the calling test, which would then run on
        // from an unsettled stage.
        ASSERT_FALSE(stage.presenter.isAnimated());
        ASSERT_EQ(nameOf(stage.currentFace.sprite), "anna_face3");
    }
};

// Samples one slide on both sides of its 0.3 s: at 0.15 s the figure is between the two places, at
// 0.35 s it has arrived. The slide out is checked after 0.35 s as well.
TEST_F(CharacterControlTest, SlidesInOverThreeTenthsOfASecondAndOutAgain) {
    stage.presenter.UpdateCharacterWithPerson(anna);
    EXPECT_EQ(nameOf(stage.figure.sprite), "anna_figure");
    stage.presenter.showHidePerson(true);
    EXPECT_TRUE(stage.presenter.isAnimated());
    stage.engine.runFor(0.15);
    EXPECT_GT(stage.x(), offStage.x);
    EXPECT_LT(stage.x(), onStage.x);
    stage.engine.runFor(0.2);
    EXPECT_FLOAT_EQ(stage.x(), onStage.x);
    EXPECT_FALSE(stage.presenter.isAnimated());

    stage.presenter.showHidePerson(false);
    stage.engine.runFor(0.35);
    EXPECT_FLOAT_EQ(stage.x(), offStage.x);
    EXPECT_FALSE(stage.presenter.isShown());
    EXPECT_FALSE(stage.presenter.isAnimated());
}

// Covers two hide orders that must not start a slide out at once: one to a figure that is already
// off stage, one to a figure still sliding in.
TEST_F(CharacterControlTest, HiddenPresenterToldToHideStaysAndASlidingOneCarriesOutTheLastOrder) {
    stage.presenter.UpdateCharacterWithPerson(anna);
    stage.presenter.showHidePerson(false);
    stage.engine.runFor(0.5);
    EXPECT_FLOAT_EQ(stage.x(), offStage.x);
    EXPECT_FALSE(stage.presenter.isAnimated());

    stage.presenter.showHidePerson(true);
    stage.engine.runFor(0.1);
    // Told to hide mid-slide: the slide in goes on to the end, then the figure leaves again.
    stage.presenter.showHidePerson(false);
    // 0.25 s into the slide in, which needs 0.3 s, so the presenter is still busy with the first
    // order and has not begun the second.
    stage.engine.runFor(0.15);
    EXPECT_TRUE(stage.presenter.isAnimated());
    EXPECT_GT(stage.x(), offStage.x) << "not yet gone";
    // Brings the total to 0.85 s, enough for the rest of the slide in and a full 0.3 s slide out.
    stage.engine.runFor(0.6);
    EXPECT_FLOAT_EQ(stage.x(), offStage.x);
    EXPECT_FALSE(stage.presenter.isShown());
    EXPECT_FALSE(stage.presenter.isAnimated());
}

// A line, an action that hides the speaker and goes straight on, and the next line of the same
// presenter: the show order lands while the slide out runs, perhaps with a new face or person.
struct HideThenShowCase {
    const char* name;
    // Seconds between the hide and the show order: 0 gives both without time passing, 0.1 and 0.15
    // fall inside the 0.3 s slide out, 0.5 falls after it.
    double showAfter;
    std::optional<DialogueEmotion> newFace;
    bool newPerson;
};

class HideThenShow : public ::testing::TestWithParam<HideThenShowCase> {};

// Builds its own Stage because the fixture is there just for the parameters. Whatever the moment
// of the show order, the end state must be the same: on stage, shown and no longer animated.
TEST_P(HideThenShow, TheSpeakerEndsOnStageAndTheStoryTakesTapsAgain) {
    Stage<CharacterControl> stage;
    std::shared_ptr<Person> anna = personWithFaces("anna", 6);
    std::shared_ptr<Person> boris = personWithFaces("boris", 6);
    stage.startScene();
    stage.presenter.UpdateCharacterWithPerson(anna);
    stage.presenter.showHidePerson(true);
    stage.engine.runFor(1);
    ASSERT_FLOAT_EQ(stage.x(), onStage.x);

    stage.presenter.showHidePerson(false);
    stage.engine.runFor(GetParam().showAfter);
    // The person is changed before the face, so that the face is looked up in the newcomer's list;
    // the other order would ask for one of Anna's.
    if (GetParam().newPerson) stage.presenter.UpdateCharacterWithPerson(boris);
    if (GetParam().newFace) stage.presenter.UpdateCharacterWithEmotion(*GetParam().newFace);
    stage.presenter.showHidePerson(true);
    // Two seconds leave room for the rest of the slide out, a slide in and a delayed face fade, so
    // what is checked below is the final state.
    stage.engine.runFor(2);

    EXPECT_FLOAT_EQ(stage.x(), onStage.x);
    EXPECT_TRUE(stage.presenter.isShown());
    EXPECT_FALSE(stage.presenter.isAnimated()) << "taps would be refused for good";
    const std::string who = GetParam().newPerson ? "boris" : "anna";
    EXPECT_EQ(nameOf(stage.figure.sprite), who + "_figure");
    if (GetParam().newFace) {
        // The 3 is the index of Happy, the one emotion the cases use; a case with another face
        // would need its own expected index.
        EXPECT_EQ(nameOf(stage.currentFace.sprite), who + "_face3") << "the new face is on";
    }
}

// The last argument makes the case name part of the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Orders, HideThenShow,
    ::testing::Values(HideThenShowCase{"AtOnce", 0, std::nullopt, false},
                      HideThenShowCase{"AtOnceWithANewFace", 0, DialogueEmotion::Happy, false},
                      HideThenShowCase{"MidSlide", 0.1, std::nullopt, false},
                      HideThenShowCase{"MidSlideWithANewFace", 0.15, DialogueEmotion::Happy, false},
                      HideThenShowCase{"MidSlideAnotherPerson", 0.1, DialogueEmotion::Happy, true},
                      HideThenShowCase{"AfterTheSlide", 0.5, DialogueEmotion::Happy, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a person there is nothing to slide in, so the show order must be dropped rather than
// remembered as shown.
TEST_F(CharacterControlTest, PresenterWithoutPersonIgnoresShowing) {
    stage.presenter.showHidePerson(true);
    stage.engine.runFor(0.5);
    EXPECT_FLOAT_EQ(stage.x(), offStage.x);
    EXPECT_FALSE(stage.presenter.isShown());
}

// Follows one fade by its total time: still transparent at 0.35 s, half visible at 0.6 s, finished
// by 0.9 s. The new sprite sits on the fading renderer from the start and moves to the current one
// at the end, when the fading one turns transparent again.
TEST_F(CharacterControlTest, NewFaceFadesInAfterADelayAndReplacesTheOldOneWhenDone) {
    annaShownHappy();
    stage.presenter.UpdateCharacterWithEmotion(DialogueEmotion::Sad);
    EXPECT_TRUE(stage.presenter.isAnimated());
    EXPECT_EQ(nameOf(stage.fadingFace.sprite), "anna_face2");
    stage.engine.runFor(0.35);
    EXPECT_FLOAT_EQ(stage.fadingFace.color.a, 0) << "still in the 0.4 s delay";
    stage.engine.runFor(0.25);
    EXPECT_GT(stage.fadingFace.color.a, 0);
    EXPECT_LT(stage.fadingFace.color.a, 1);
    EXPECT_EQ(nameOf(stage.currentFace.sprite), "anna_face3") << "the old face stays under the fade";
    stage.engine.runFor(0.3);
    EXPECT_EQ(nameOf(stage.currentFace.sprite), "anna_face2");
    EXPECT_FLOAT_EQ(stage.fadingFace.color.a, 0);
    EXPECT_FALSE(stage.presenter.isAnimated());
}

TEST_F(CharacterControlTest, RepeatedEmotionDoesNothing) {
    annaShownHappy();
    stage.presenter.UpdateCharacterWithEmotion(DialogueEmotion::Happy);
    EXPECT_FALSE(stage.presenter.isAnimated());
    // At 0.6 s a wrongly started fade would be partly visible, as in the test above, so a
    // transparent overlay here shows that none was started.
    stage.engine.runFor(0.6);
    EXPECT_FLOAT_EQ(stage.fadingFace.color.a, 0);
}

// Default brings no sprite of its own: the current face itself loses opacity, keeps its sprite
// while fading and is removed at the end. Its alpha then returns to 1, or the next face put on
// this renderer would be invisible.
TEST_F(CharacterControlTest, DefaultFadesTheFaceOut) {
    annaShownHappy();
    stage.presenter.UpdateCharacterWithEmotion(DialogueEmotion::Default);
    EXPECT_TRUE(stage.presenter.isAnimated());
    stage.engine.runFor(0.6);
    EXPECT_LT(stage.currentFace.color.a, 1);
    EXPECT_GT(stage.currentFace.color.a, 0);
    EXPECT_EQ(nameOf(stage.currentFace.sprite), "anna_face3");
    stage.engine.runFor(0.3);
    EXPECT_EQ(nameOf(stage.currentFace.sprite), "none");
    EXPECT_FLOAT_EQ(stage.currentFace.color.a, 1) << "ready for the next face";
    EXPECT_FALSE(stage.presenter.isAnimated());
}

// The order of the swap is slide out, change of figure, slide in, face delay, fade. The checks
// fall at 0.15, 0.35, 0.8 and 1.6 s after the orders, one in each stretch that shows a different
// state.
TEST_F(CharacterControlTest, SwapSlidesTheOldPersonOutThenTheNewOneInAndOnlyThenFadesTheFace) {
    annaShownHappy();
    stage.presenter.UpdateCharacterWithPerson(boris);
    stage.presenter.UpdateCharacterWithEmotion(DialogueEmotion::Angry);
    stage.presenter.showHidePerson(true);
    EXPECT_TRUE(stage.presenter.isAnimated());
    EXPECT_EQ(nameOf(stage.fadingFace.sprite), "boris_face0") << "the face is the newcomer's";

    stage.engine.runFor(0.15);
    EXPECT_EQ(nameOf(stage.figure.sprite), "anna_figure") << "Anna leaves first";
    EXPECT_LT(stage.x(), onStage.x);

    // Now at 0.35 s, just past the 0.3 s slide out, so the person has been exchanged while the
    // figure is still close to the off-stage end.
    stage.engine.runFor(0.2);
    EXPECT_EQ(nameOf(stage.figure.sprite), "boris_figure");
    EXPECT_EQ(stage.presenter.CurPerson(), boris);
    EXPECT_EQ(nameOf(stage.currentFace.sprite), "none") << "Anna's face went with her";
    EXPECT_LT(stage.x(), onStage.x) << "Boris is sliding in";

    // Slide in done at 0.6 s; the face waits its 0.4 s delay after that.
    stage.engine.runFor(0.45);
    EXPECT_FLOAT_EQ(stage.x(), onStage.x);
    EXPECT_FLOAT_EQ(stage.fadingFace.color.a, 0);
    EXPECT_TRUE(stage.presenter.isAnimated());

    // Reaches 1.6 s: two slides end at 0.6 s, the delay at 1.0 s, and the remaining 0.6 s is ample
    // for the fade.
    stage.engine.runFor(0.8);
    EXPECT_EQ(nameOf(stage.currentFace.sprite), "boris_face0");
    EXPECT_FALSE(stage.presenter.isAnimated());
}

// A null person is a valid order meaning nobody. The show order that follows must not bring an
// empty figure in or leave the presenter animated.
TEST_F(CharacterControlTest, SwapForNobodyLeavesThePresenterHiddenAndTheStoryFree) {
    annaShownHappy();
    stage.presenter.UpdateCharacterWithPerson(nullptr);
    stage.presenter.showHidePerson(true);
    stage.engine.runFor(0.5);
    EXPECT_FLOAT_EQ(stage.x(), offStage.x);
    EXPECT_FALSE(stage.presenter.isShown());
    EXPECT_FALSE(stage.presenter.isAnimated());
}

// Unlike a swap, naming the person already on stage must not trigger a slide out or take the face
// away.
TEST_F(CharacterControlTest, SamePersonAgainChangesNothing) {
    annaShownHappy();
    stage.presenter.UpdateCharacterWithPerson(anna);
    stage.presenter.showHidePerson(true);
    stage.engine.runFor(0.5);
    EXPECT_FLOAT_EQ(stage.x(), onStage.x);
    EXPECT_EQ(nameOf(stage.currentFace.sprite), "anna_face3");
}

TEST_F(CharacterControlTest, FacePastTheListGivesNoOverlay) {
    auto faceless = personWithFaces("faceless", 2);
    stage.presenter.UpdateCharacterWithPerson(faceless);
    // With two faces the valid indexes are 0 and 1. Thinked has index 5 and yields null instead of
    // reading past the list; Fear has index 1 and still resolves.
    EXPECT_EQ(stage.presenter.getSpriteForEmotion(DialogueEmotion::Thinked), nullptr);
    EXPECT_EQ(nameOf(stage.presenter.getSpriteForEmotion(DialogueEmotion::Fear)), "faceless_face1");
}

// Leaves out startScene on purpose, so the first frame of runFor starts the scene with a person, a
// show order and a face already waiting.
TEST(CharacterControlBeforeItsStart, OrdersGivenBeforeTheSceneStartAreCarriedOut) {
    Stage<CharacterControl> stage;
    stage.presenter.UpdateCharacterWithPerson(personWithFaces("anna", 6));
    stage.presenter.showHidePerson(true);
    stage.presenter.UpdateCharacterWithEmotion(DialogueEmotion::Fear);
    stage.engine.runFor(1.2);
    EXPECT_FLOAT_EQ(stage.x(), onStage.x);
    EXPECT_EQ(nameOf(stage.currentFace.sprite), "anna_face1");
    EXPECT_FALSE(stage.presenter.isAnimated());

    // A later hide must still take one normal slide. Slides set up twice, once by the early orders
    // and once by the start, would show up here.
    stage.presenter.showHidePerson(false);
    stage.engine.runFor(0.4);
    EXPECT_FLOAT_EQ(stage.x(), offStage.x) << "the scene start did not make a second set of slides";
}

// One emotion with the index expected from each presenter. The body number affects just the
// heroine's index.
struct FaceCase {
    DialogueEmotion emotion;
    int body;
    int personIndex;
    int heroineIndex;
};

class FaceIndex : public ::testing::TestWithParam<FaceCase> {};

// The plain index comes from the emotion alone; the heroine's is that index plus six times the
// body number. Sad with body 2 gives 2 + 6 * 2 = 14, and Thinked with body 3 gives 5 + 18 = 23.
TEST_P(FaceIndex, FollowsTheTableAndTheHeroineAddsSixPerBody) {
    const FaceCase& c = GetParam();
    Stage<Character_HERO> heroine;
    auto& person = heroine.engine.createObject("person").addComponent<CharacterControl>();
    heroine.presenter.bodyNum = c.body;
    EXPECT_EQ(person.getSpriteIndexForEmotion(c.emotion), c.personIndex);
    EXPECT_EQ(heroine.presenter.getSpriteIndexForEmotion(c.emotion), c.heroineIndex);
}

// The last row casts 9, a value outside the table: it falls back to index 0, and body 1 still adds
// its six. Indexes are computed without a face list, so 23 is valid here.
INSTANTIATE_TEST_SUITE_P(Emotions, FaceIndex,
                         ::testing::Values(FaceCase{DialogueEmotion::Angry, 0, 0, 0},
                                           FaceCase{DialogueEmotion::Fear, 0, 1, 1},
                                           FaceCase{DialogueEmotion::Sad, 2, 2, 14},
                                           FaceCase{DialogueEmotion::Happy, 1, 3, 9},
                                           FaceCase{DialogueEmotion::Surprised, 0, 4, 4},
                                           FaceCase{DialogueEmotion::Thinked, 3, 5, 23},
                                           FaceCase{static_cast<DialogueEmotion>(9), 1, 0, 6}));

// The heroine: three bodies, two hairstyles, clothes "0".."2", accessories "0" and "5".
std::shared_ptr<HeroPerson> heroine() {
    // Her own sprite field stays unset, which a test below relies on to tell the figure of the
    // record from a body.
    auto hero = std::make_shared<HeroPerson>("Алиса", "Alice");
    hero->name = "alice";
    for (int i = 0; i < 3; ++i)
        hero->bodies.push_back(solidSprite({1, 1, 1, 1}, 1, 1, "body" + std::to_string(i)));
    for (int i = 0; i < 2; ++i)
        hero->hairDesc.emplace_back("", "", solidSprite({1, 1, 1, 1}, 1, 1, "hair" + std::to_string(i)), "",
                                    0, false);
    for (int i = 0; i < 3; ++i)
        hero->clothesDesc.emplace_back("", "", solidSprite({1, 1, 1, 1}, 1, 1, "clothes" + std::to_string(i)),
                                       std::to_string(i), 0, false);
    // The ids 0 and 5 differ from the list positions 0 and 1, so a lookup by position instead of
    // by id would fail these tests.
    for (int id : {0, 5})
        hero->accessDesc.emplace_back("", "", solidSprite({1, 1, 1, 1}, 1, 1, "access" + std::to_string(id)),
                                      std::to_string(id), 0, false);
    // 18 is six faces for each of the three bodies.
    for (int i = 0; i < 18; ++i)
        hero->emotions.push_back(solidSprite({1, 1, 1, 1}, 1, 1, "face" + std::to_string(i)));
    return hero;
}

// An empty optional means the key is not written to the record, which differs from a saved 0: a
// missing accessory gives "none", a saved 0 gives "access0".
struct LookCase {
    const char* what;
    bool hasRecord;
    std::optional<int> body, hair, clothes, accessory;
    const char* figure;
    const char* hairLayer;
    const char* clothesLayer;
    const char* accessoryLayer;
};

class HeroLook : public ::testing::TestWithParam<LookCase> {
protected:
    // Declared before the progress record, so the directory is set up first and removed last.
    testing::TempDataDir dataDir;
    testing::KeptProgress progress{"n1"};
};

TEST_P(HeroLook, ReadFromTheProgressRecordWithOutOfRangeNumbersFallingBack) {
    const LookCase& c = GetParam();
    Stage<Character_HERO> stage;
    // Without a record the pointer stays unset, and the presenter is expected to keep its own
    // default numbers and leave the accessory layer alone.
    if (c.hasRecord) {
        stage.presenter.progress = &progress;
        auto set = [this](const char* key, std::optional<int> value) {
            if (value) progress.kept.setValueForKey(key, *value);
        };
        set("bodyNum", c.body);
        set("hairNum", c.hair);
        set("clothesNum", c.clothes);
        set("accessNum", c.accessory);
    }
    SpriteRenderer& hair = stage.object.createChild("hair").addComponent<SpriteRenderer>();
    SpriteRenderer& clothes = stage.object.createChild("clothes").addComponent<SpriteRenderer>();
    SpriteRenderer& accessory = stage.object.createChild("accessory").addComponent<SpriteRenderer>();
    // A sprite put there in advance separates "cleared", which reads "none", from "not touched",
    // which still reads "before".
    accessory.sprite = solidSprite({1, 1, 1, 1}, 1, 1, "before");
    stage.presenter.hairSpriteRender = &hair;
    stage.presenter.clothSpriteRender = &clothes;
    stage.presenter.accessSpriteRender = &accessory;
    stage.startScene();
    testing::LogCapture log;

    stage.presenter.UpdateCharacterWithPerson(heroine());
    EXPECT_EQ(nameOf(stage.figure.sprite), c.figure) << c.what;
    EXPECT_EQ(nameOf(hair.sprite), c.hairLayer) << c.what;
    EXPECT_EQ(nameOf(clothes.sprite), c.clothesLayer) << c.what;
    EXPECT_EQ(nameOf(accessory.sprite), c.accessoryLayer) << c.what;
}

// Numbers that match nothing fall back per layer: body, hair and clothes to their first item, the
// accessory to no sprite. Body 3 of three bodies gives "body0", clothes 3 give "clothes0", and
// accessory 4, an id she does not own, gives "none".
INSTANTIATE_TEST_SUITE_P(
    Saved, HeroLook,
    ::testing::Values(
        LookCase{"every number in range", true, 2, 1, 2, 5, "body2", "hair1", "clothes2", "access5"},
        LookCase{"nothing saved yet", true, {}, {}, {}, {}, "body0", "hair0", "clothes0", "none"},
        LookCase{"clothes equal to the item count", true, 1, 0, 3, 0, "body1", "hair0", "clothes0",
                 "access0"},
        LookCase{"body and hair past the lists", true, 3, 2, 1, -1, "body0", "hair0", "clothes1", "none"},
        LookCase{"negative numbers", true, -2, -1, 1, 4, "body0", "hair0", "clothes1", "none"},
        LookCase{"no progress record", false, {}, {}, {}, {}, "body1", "hair1", "clothes1", "before"}));

// The scene is not started here, so a test can write saved numbers or set the heroine first. The
// record is declared before the stage and therefore outlives the presenter that points to it.
class CharacterHeroTest : public ::testing::Test {
protected:
    testing::TempDataDir dataDir;
    testing::KeptProgress progress{"n1"};
    Stage<Character_HERO> stage;
    SpriteRenderer& clothes = stage.object.createChild("clothes").addComponent<SpriteRenderer>();

    CharacterHeroTest() {
        stage.presenter.progress = &progress;
        stage.presenter.clothSpriteRender = &clothes;
    }
};

TEST_F(CharacterHeroTest, KnownHeroineGetsHerSavedLookAtSceneStart) {
    progress.kept.setValueForKey("bodyNum", 2);
    // Set directly and before the first frame: the start alone must make her the current person
    // and apply body 2, with no person order given.
    stage.presenter.myHero = heroine();
    stage.startScene();
    EXPECT_EQ(nameOf(stage.figure.sprite), "body2");
    EXPECT_EQ(stage.presenter.CurPerson(), stage.presenter.myHero);
}

TEST_F(CharacterHeroTest, WithoutSkinUpdateTheLookIsNotRead) {
    progress.kept.setValueForKey("bodyNum", 2);
    stage.startScene();
    // The second argument false skips reading the look. She still becomes the presenter's heroine,
    // but the saved body 2 must not appear.
    stage.presenter.UpdateCharacterWithPerson(heroine(), false);
    ASSERT_NE(stage.presenter.myHero, nullptr);
    EXPECT_EQ(nameOf(stage.figure.sprite), "none") << "the record's own figure (she has none), no body yet";
}

TEST_F(CharacterHeroTest, SadHeroineWithBodyTwoShowsFaceFourteen) {
    progress.kept.setValueForKey("bodyNum", 2);
    stage.startScene();
    stage.presenter.UpdateCharacterWithPerson(heroine());
    // Joins the saved number to the face lookup: body 2 is read from the record, and Sad then
    // resolves to 2 + 12 = 14 in her list of 18.
    EXPECT_EQ(nameOf(stage.presenter.getSpriteForEmotion(DialogueEmotion::Sad)), "face14");
}

TEST_F(CharacterHeroTest, ChangeClothesShowsThemAndKeepsTheNumber) {
    stage.startScene();
    stage.presenter.UpdateCharacterWithPerson(heroine());
    stage.presenter.changeClothes(2);
    EXPECT_EQ(nameOf(clothes.sprite), "clothes2");
    // The change is also written to the progress record, so the choice is there when the look is
    // next read.
    EXPECT_EQ(progress.kept.getValueForKey("clothesNum"), 2);

    testing::LogCapture log;
    // No item has the id 7. The first item is shown instead of an empty layer, and the log names
    // the number that was asked for.
    stage.presenter.changeClothes(7);
    EXPECT_EQ(nameOf(clothes.sprite), "clothes0") << "unknown clothes fall back to the first item";
    EXPECT_TRUE(log.contains("HeroPerson_75 Hero Clothes is NULL for number=7"));
}

} // namespace
} // namespace amorelle
