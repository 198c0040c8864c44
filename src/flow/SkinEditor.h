#pragma once

#include "story/HeroPerson.h"
#include "story/SpritedDecription.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "server/ContentType.h"
#include "story/DialogueGraph.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace amorelle {

class CharacterControl;
class Character_HERO;
class GameObject;
class Image;
class SocialManager;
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

    // Set in the scene.
    GameObject* coinInfo = nullptr;
    // The editor's own two questions: the look-up question and the paying check, in that order.
    DialogueGraph dialGraph;
    Color color_ena{1, 1, 1, 1};
    Color color_dis{1, 1, 1, 0.8f};
    CharacterControl* LeftChar = nullptr;
    TextDisplay* textDisplay = nullptr;
    GameObject* aplyBtn = nullptr;
    GameObject* buyButton = nullptr;
    std::vector<Image*> modeIcons;
    Text* priceOfItem = nullptr;
    // The four layers; left empty, the heroine presenter's own renderers are used.
    SpriteRenderer* body = nullptr;
    SpriteRenderer* hair = nullptr;
    SpriteRenderer* clothes = nullptr;
    SpriteRenderer* acessories = nullptr;

    Character_HERO* character_HERO = nullptr;
    std::shared_ptr<HeroPerson> heroPerson;
    int32_t currentMode = BodyMode;
    int32_t bodyNum = 0;
    int32_t hairNum = 0;
    int32_t clothesNum = -1;
    int32_t clothesIterator = 0;
    // -1: no accessory.
    int32_t accessIterator = -1;
    int32_t acessNum = -1;
    std::vector<int32_t> clothesNums;
    std::vector<int32_t> accessNums;
    // The item the buy button acts on, and its kind; none for a body or "no accessory".
    const SpritedDecription* currentDesc = nullptr;
    ContentType currentContentType = ContentType::ClothesType;
    bool diamondShowedd = false;

    // The identifier numbers of the items in order, the blocked ones left out.
    static std::vector<int32_t> CreateMassiveIdsFromListDescr(const std::vector<SpritedDecription>& items,
                                                              const std::vector<std::string>& blocked = {});

    void modeSelected(int32_t mode);
    void nextTaped(int32_t codeNum);
    void prevTaped(int32_t codeNum);
    void buyTaped();
    void completeTAped();
    // Left: back to the menu; right: the settings.
    void topButtonTaped(bool leftButton);
    void completeEditor();

    // The price the buy display shows for the current item: 0 when it is free or already unlocked.
    int32_t shownPrice() const { return shownPrice_; }

protected:
    void start() override;

private:
    void updateCurrentEditMode();
    void wantNeighbouringLooks() const;
    void updateBody();
    void updateHair();
    void updateClothes();
    void updateAccessory();
    void showClothesLayer();
    void showAccessoryLayer();
    void udapteBuyButtonWith(const SpritedDecription* item, ContentType kind);
    void updateUIwithprice(int32_t price);
    bool isNeedPayFor(const SpritedDecription* item, ContentType kind) const;
    void showLookUpDialog();
    void chekPaingContentAndGo();
    void askQuestion(const DialogueCaseInfo& question, std::vector<DialogueCaseVariant> answers,
                     DialogueEmotion emotion, std::function<void(int)> answered);
    void hideQuestion();
    void backToEditing();
    void takeFreeItems(bool clothesMarked, bool accessoryMarked, bool hairMarked);

    int32_t shownPrice_ = 0;
};

} // namespace amorelle
