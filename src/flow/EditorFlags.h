#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace amorelle {

// What the next appearance editor is asked for, and whether the last one was finished: the game
// manager keeps one, the menu, the story and the editor change it only through these operations.
class EditorFlags {
public:
    // The editor opens on the body, for the heroine's first look.
    bool SkinEditorFirstChoises() const { return firstChoices_; }
    // The last editor was finished with apply; a story waiting on its clothes change goes on.
    bool SkinEditorCpmpleted() const { return completed_; }
    // The clothes the story offers; empty means every clothes item not blocked.
    const std::vector<int32_t>& availableClothes() const { return clothes_; }

    void askForFirstLook() { firstChoices_ = true; }
    // A story's clothes change: the editor offers these clothes (an empty list keeps the offer as it
    // is) and the story waits until the editor is finished.
    void askForClothesChange(std::vector<int32_t> clothes) {
        if (!clothes.empty()) clothes_ = std::move(clothes);
        completed_ = false;
    }
    void offerClothes(std::vector<int32_t> clothes) { clothes_ = std::move(clothes); }
    // The first look and the story's offer applied to that editor only: a later editor, of this novel
    // or another, starts from its own rules.
    void finished() {
        completed_ = true;
        forgetRequest();
    }
    // Another novel was chosen: its first look offers its own clothes.
    void forgetRequest() {
        firstChoices_ = false;
        clothes_.clear();
    }
    // A clothes offer left from an editor that was never finished does not carry over to a new play.
    void dropClothesOffer() { clothes_.clear(); }

private:
    bool firstChoices_ = false;
    bool completed_ = false;
    std::vector<int32_t> clothes_;
};

} // namespace amorelle
