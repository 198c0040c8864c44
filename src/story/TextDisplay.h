#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/Tween.h"
#include "story/DialogueCaseVariant.h"
#include "story/LineHistory.h"
#include "story/StoryServices.h"
#include "story/TextReveal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace amorelle {

class DialogVariantsUI;
class GameObject;
class Image;
class RectTransform;
class Text;

enum class Direction : int32_t { Left = 0, Right = 1, Center = 2 };
enum class BubleType : int32_t { Think = 0, Talk = 1 };

// The speech bubble of the story: each new line sends the old bubble away, waits a moment and brings
// the new one in from the speaker's side, in a picture chosen by kind, side and length. It also shows
// the reaction label and opens the choice list once the question's bubble has arrived.
class TextDisplay : public Component {
public:
    // Pause between sending a bubble away and bringing the next in.
    float delayReplica = 0.3f;
    std::string nextDisplayString;
    std::string nextDisplayPersonaName;
    TweenRef<Vec3> show_pos_left;
    TweenRef<Vec3> show_pos_right;
    TweenRef<Vec3> show_pos_centr;
    TweenRef<Vec3> unshow_pos;

    // Set in the scene.
    GameObject* textview = nullptr;
    Text* text = nullptr;
    Text* personaName = nullptr;
    // The plate behind the name; it rides on the bubble's top edge on the speaker's side and is hidden
    // when there is no name. Optional.
    GameObject* namePlate = nullptr;
    Text* reactionText = nullptr;
    GameObject* reactionGameObject = nullptr;
    DialogVariantsUI* dialogVariantsUI = nullptr;
    // Set in the scene: the reaction label names a story parameter by its episode text.
    StoryServices services;
    Image* bubleImage = nullptr;
    RectTransform* bubleRect = nullptr;
    BubleType nextBubleType = BubleType::Talk;
    std::shared_ptr<Sprite> think, think_Big;
    std::shared_ptr<Sprite> talk_left, talk_left_Big;
    std::shared_ptr<Sprite> talk_right, talk_right_Big;
    std::shared_ptr<Sprite> talk_center, talk_center_Big;
    // Option texts are keys of the global table (the appearance editor) instead of the episode's.
    bool needPoly = false;
    // Duration of the bubble's fades.
    float durat = 0.3f;
    bool needShow = false;
    bool showed = false;
    bool needVariants = false;
    Direction neededDirection = Direction::Center;

    // Letters a second a new line appears at; 0 shows it whole. Set in the scene from the settings.
    int lettersPerSecond = 0;

    // The bubble is moving or options are open: the story takes no taps.
    bool Paused() const { return paused; }
    // The shown line is still being typed.
    bool revealing() const { return reveal_.running(); }
    int revealedLetters() const { return reveal_.shownLetters(); }
    // Letters of the line on screen.
    int lineLetters() const { return reveal_.totalLetters(); }
    void completeLine() { reveal_.complete(); }
    // While skipping, a bubble that is at rest takes the next line at once and whole, without its moves.
    void setHurried(bool hurried) { hurried_ = hurried; }
    bool hurried() const { return hurried_; }
    // What this episode has shown so far, for the backlog.
    LineHistory& history() { return history_; }
    const LineHistory& history() const { return history_; }

    void setNextDisplayText(std::string line, std::string name);
    void changeBubleType(int kind);
    void showTextFrom(Direction direction);
    // The line on screen in other words (another language): text and bubble change in place, with no
    // new entrance; a bubble on its way takes the words when it shows.
    void replaceShownLine(std::string line);
    void UnshowText();
    void unshowTextView();
    void showVariants(const std::vector<DialogueCaseVariant>& options, bool needPay,
                      std::function<void(int)> callback);
    void showVariants(const std::vector<DialogueCaseVariant>& options, std::function<void(int)> callback,
                      bool fromPoly);
    void showVariants(const std::vector<DialogueCaseVariant>& options, std::function<void(int)> callback);
    void showDelta(const std::string& name, int value);

    // The bubble picture for a kind and side (big past three laid-out lines) and the text pivot
    // (x by length, y by kind and side); applied to the bubble by showTextFrom.
    struct BubbleLook {
        std::shared_ptr<Sprite> sprite;
        Vec2 textPivot;
    };
    BubbleLook lookFor(BubleType kind, Direction direction, const std::string& line, int lineCount) const;

    // Bring-in starting points and the send-away lift, in canvas pixels.
    static constexpr Vec3 fromLeft{-185, 85, 0};
    static constexpr Vec3 fromRight{185, 85, 0};
    static constexpr float lift = 40;
    static constexpr float showSeconds = 0.3f;
    static constexpr float unshowSeconds = 0.2f;

protected:
    void start() override;
    void update(float deltaSeconds) override;

private:
    void prepare();
    void makeFades(GameObject& object);
    void putTextIn();
    void changeBuble(BubleType kind, Direction direction);
    void afterShow();
    void afterUnshow();
    Routine showAfterDelay();
    Vec3 restPosition() const;
    void setPosition(Vec3 position);
    void showAtOnce(Direction direction);
    template <typename F> void forFadedObjects(F&& each);

    bool paused = false;
    bool prepared_ = false;
    bool hurried_ = false;
    Vec3 rest_{};
    TextReveal reveal_;
    LineHistory history_;
    Direction shownFrom_ = Direction::Center;
    // The bubble on screen is on its way out.
    bool leaving_ = false;
};

} // namespace amorelle
