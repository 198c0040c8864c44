#pragma once

#include "story/HeroPerson.h"
#include "story/SpritedDecription.h"
#include "platform/Component.h"
#include "server/ContentType.h"
#include "story/DialogueGraph.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace amorelle {

class CharacterControl;
class Character_HERO;
class GameObject;
class Image;
class SpriteRenderer;
class Text;
class TextDisplay;

// The heroine's appearance editor: the player steps through body, hair, clothes and accessory, sees a
// crystal price on what is still locked, and on finishing the heroine asks through the story's own
// bubble and choice list whether this is the look and, when something is paid, how to settle it. The
// final look goes into the novel's progress record and the story opens.
class SkinEditor : public Component {
public:
    enum Mode : int32_t { BodyMode = 0, HairMode = 1, ClothesMode = 2, AccessoryMode = 3 };

    // What the scene builds for the editor, handed over once before it starts.
    struct Views {
        // The price badge on the buy button, and its number.
        GameObject* coinInfo = nullptr;
        Text* priceOfItem = nullptr;
        GameObject* aplyBtn = nullptr;
        GameObject* buyButton = nullptr;
        // One per mode, in the order of Mode.
        std::vector<Image*> modeIcons;
        CharacterControl* LeftChar = nullptr;
        TextDisplay* textDisplay = nullptr;
        // The four layers; left empty, the heroine presenter's own renderers are used.
        SpriteRenderer* body = nullptr;
        SpriteRenderer* hair = nullptr;
        SpriteRenderer* clothes = nullptr;
        SpriteRenderer* acessories = nullptr;
    };

    // The clothes and accessories on offer, by number in order, and where the arrows stand in each.
    // Clothes wrap from the last to the first; accessories wrap through none, which sits between the
    // last and the first.
    class Wardrobe {
    public:
        // Worn numbers that are not on offer fall back to the first clothes and to no accessory.
        void offer(std::vector<int32_t> clothes, std::vector<int32_t> accessories, int32_t wornClothes,
                   int32_t wornAccessory);
        const std::vector<int32_t>& clothesOffered() const { return clothesNums_; }
        int32_t clothesPosition() const { return clothesIterator_; }
        // -1: no accessory.
        int32_t accessoryPosition() const { return accessIterator_; }
        // The numbers worn; -1 when no clothes are on offer, or no accessory is worn.
        int32_t clothes() const { return clothesAfter(0); }
        int32_t accessory() const { return accessoryAfter(0); }
        // What a number of steps from here would show.
        int32_t clothesAfter(int32_t steps) const;
        int32_t accessoryAfter(int32_t steps) const;

        void stepClothes(int32_t steps);
        void stepAccessory(int32_t steps);
        void wearClothesAt(size_t position);
        void takeOffAccessory() { accessIterator_ = -1; }

    private:
        std::vector<int32_t> clothesNums_;
        std::vector<int32_t> accessNums_;
        int32_t clothesIterator_ = 0;
        int32_t accessIterator_ = -1;
    };

    // The look being edited: the heroine whose pictures it picks from, the layer the arrows change,
    // and the four numbers chosen, each always one the heroine has (or none).
    class Look {
    public:
        void begin(std::shared_ptr<HeroPerson> heroine, int32_t body, int32_t hair, Wardrobe wardrobe);
        const HeroPerson& heroine() const { return *heroine_; }
        Mode mode() const { return mode_; }
        int32_t body() const { return body_; }
        int32_t hair() const { return hair_; }
        int32_t clothes() const { return wardrobe_.clothes(); }
        int32_t accessory() const { return wardrobe_.accessory(); }
        const Wardrobe& wardrobe() const { return wardrobe_; }
        // The number of the mode's layer a number of steps from the one on show.
        int32_t after(int32_t steps) const;

        // Out-of-range modes go to the nearest.
        void choose(int32_t mode);
        void step(int32_t steps);
        // The paid choices marked are put back: clothes to the first free ones, no accessory, the first
        // hair.
        void takeFree(bool clothes, bool accessory, bool hair,
                      const std::function<bool(int32_t)>& clothesPaid);

    private:
        std::shared_ptr<HeroPerson> heroine_ = std::make_shared<HeroPerson>();
        Mode mode_ = BodyMode;
        int32_t body_ = 0;
        int32_t hair_ = 0;
        Wardrobe wardrobe_;
    };

    // The item on show as the buy display offers it: what the buy button acts on, of which kind, and
    // the price shown, 0 when it is free or already had. The badge is up exactly while there is a price.
    class Offer {
    public:
        enum class Badge { Stays, Comes, Goes };
        // The badge's change from what was on show before.
        Badge show(const SpritedDecription* item, ContentType kind, int32_t price);
        const SpritedDecription* item() const { return currentDesc_; }
        ContentType kind() const { return currentContentType_; }
        int32_t price() const { return price_; }
        bool badgeShown() const { return price_ > 0; }

    private:
        // None for a body or "no accessory".
        const SpritedDecription* currentDesc_ = nullptr;
        ContentType currentContentType_ = ContentType::ClothesType;
        int32_t price_ = 0;
    };

    // The heroine's two questions, the look-up question and the paying check, and whether one of them
    // waits for an answer: the editing taps are not taken meanwhile.
    class Questions {
    public:
        explicit Questions(DialogueGraph graph = {}) : graph_(std::move(graph)) {}
        // None when the editor's dialogue lacks it.
        const DialogueCaseInfo* lookUp() const { return at(0); }
        const DialogueCaseInfo* paying() const { return at(1); }
        bool asking() const { return asking_; }
        void ask() { asking_ = true; }
        void answered() { asking_ = false; }

    private:
        const DialogueCaseInfo* at(size_t index) const {
            return index < graph_.caseNodes.size() ? &graph_.caseNodes[index] : nullptr;
        }
        DialogueGraph graph_;
        bool asking_ = false;
    };

    // The one unlock at a time the editor waits on the server for: taps that would buy or finish are
    // not taken meanwhile, so nothing is ordered or charged twice.
    class Purchase {
    public:
        bool waiting() const { return waiting_; }
        // False when one is already waited on.
        bool begin() {
            if (waiting_) return false;
            waiting_ = true;
            return true;
        }
        void end() { waiting_ = false; }

    private:
        bool waiting_ = false;
    };

    // The identifier numbers of the items in order, the blocked ones left out.
    static std::vector<int32_t> CreateMassiveIdsFromListDescr(const std::vector<SpritedDecription>& items,
                                                              const std::vector<std::string>& blocked = {});

    // Before the editor starts: what the scene built, and the editor's two questions in that order.
    void setUp(Views views, DialogueGraph questions);

    void modeSelected(int32_t mode);
    void nextTaped(int32_t codeNum);
    void prevTaped(int32_t codeNum);
    void buyTaped();
    void completeTAped();
    // Left: back to the menu; right: the settings.
    void topButtonTaped(bool leftButton);
    void completeEditor();

    const Views& views() const { return views_; }
    const Look& look() const { return look_; }
    const Offer& offer() const { return offer_; }
    const Questions& questions() const { return questions_; }
    const Purchase& purchase() const { return purchase_; }
    // The price the buy display shows for the current item: 0 when it is free or already unlocked.
    int32_t shownPrice() const { return offer_.price(); }

protected:
    void start() override;

private:
    Character_HERO* hero() const;
    void updateCurrentEditMode();
    void wantNeighbouringLooks() const;
    void updateBody();
    void updateHair();
    void updateClothes();
    void updateAccessory();
    void showClothesLayer();
    void showAccessoryLayer();
    void udapteBuyButtonWith(const SpritedDecription* item, ContentType kind);
    void updateUIwithprice(const SpritedDecription* item, ContentType kind, int32_t price);
    bool isNeedPayFor(const SpritedDecription* item, ContentType kind) const;
    void showLookUpDialog();
    void chekPaingContentAndGo();
    void askQuestion(const DialogueCaseInfo& question, std::vector<DialogueCaseVariant> answers,
                     DialogueEmotion emotion, std::function<void(int)> answered);
    void hideQuestion();
    void backToEditing();
    void takeFreeItems(bool clothesMarked, bool accessoryMarked, bool hairMarked);

    Views views_;
    Look look_;
    Offer offer_;
    Questions questions_;
    Purchase purchase_;
};

} // namespace amorelle
