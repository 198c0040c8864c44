/*
 * Fills the novel tiles, the detail panel and the list from novel descriptions. The list clones
 * tiles until there are enough and hands each its novel; a tile sets title and picture, or hides
 * itself, and a tapped one passes its novel to the live selection screen. The detail panel builds
 * on the same filling and adds the description and episode line.
 */
#include "flow/EpisodeUI.h"

#include "flow/MyGameManager.h"
#include "flow/SelectEpisodesUI1.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/RectTransform.h"
#include "platform/Sprite.h"
#include "platform/Text.h"

namespace amorelle {

std::string novelText(const std::string& key) {
    const MyGameManager* manager = MyGameManager::instance;
    if (!manager || !manager->novelState().novelsDescr()) return key;
    return manager->novelState().novelsDescr()->getTextForKey(key);
}

void coverFrame(Image& picture, float heightFor, float widthFor, Vec2 anchor) {
    RectTransform* rect = picture.gameObject().rectTransform();
    if (!rect || !picture.sprite) return;
    const Vec2 size = picture.sprite->pixelSize();
    if (size.x <= 0 || size.y <= 0) return;
    // Starts with the scale that fits the height and takes the width's if that leaves a gap. A 400
    // by 800 picture in a frame 587 high and 342 wide gets 0.734 first, about 294 wide, too
    // narrow; 342 / 400 = 0.855 then gives 342 by 684, and 97 of the height sticks out.
    float scale = heightFor / size.y;
    if (widthFor > size.x * scale) scale = widthFor / size.x;
    rect->pivot = rect->anchorMin = rect->anchorMax = anchor;
    rect->sizeDelta = {size.x * scale, size.y * scale};
    rect->anchoredPosition = {0, 0};
}

void EpisodeUI::prepareWith(std::shared_ptr<SpritedDescriptionNovel> novel) {
    currentNovel = std::move(novel);
    if (!currentNovel) return;
    if (!currentNovel->isOfferedIn(Localization::instance().selectedIndex())) {
        gameObject().setActive(false);
        return;
    }
    // Tiles are reused, so one hidden for an earlier novel has to be switched on again.
    gameObject().setActive(true);
    if (nameOfNovel) nameOfNovel->setText(novelText(currentNovel->Title()));
    if (episodeIcon) {
        episodeIcon->sprite = currentNovel->Sprite();
        coverFrame(*episodeIcon, heightFor, widthFor);
    }
    if (shildicNov && currentNovel->Boolfield()) shildicNov->setActive(true);
}

void EpisodeUI_Buttoned::start() {
    if (!button) button = gameObject().getComponent<Button>();
    if (!button) return;
    // Reads currentNovel at the tap, not now, so a refilled tile selects the novel it shows at
    // that moment.
    button->onClick.connect([this] {
        if (SelectEpisodesUI1::selectEpisodeController && currentNovel)
            SelectEpisodesUI1::selectEpisodeController->SelectEpisode(currentNovel, episodeIcon);
    });
}

void EpisodeUI_BigNovelInfo::prepareWith(std::shared_ptr<SpritedDescriptionNovel> novel) {
    if (!novel || novel->Id() == currentNovelId) return;
    currentNovelId = novel->Id();
    // Passed as a copy, since novel is still read below.
    EpisodeUI::prepareWith(novel);
    if (description) description->setText(novelText(novel->Description()));
    if (!currenrSeria) return;
    const MyGameManager* manager = MyGameManager::instance;
    const int32_t counter = manager && manager->novelState().currentlastEpNum()
                                ? manager->novelState().currentlastEpNum()->data()
                                : 1;
    Localization& localization = Localization::instance();
    if (novel->isFinishedAt(counter)) {
        currenrSeria->setText(localization.getText("ЗАВЕРШЕНО"));
        return;
    }
    const int32_t released = novel->episodesAvailable(localization.selectedIndex());
    // The counter can run past the released episodes, so the smaller number is shown: counter 3 of
    // 5 released reads 3, counter 6 reads 5.
    currenrSeria->setText(std::to_string(std::min(counter, released)) + " " + localization.getText("из") +
                          " " + std::to_string(released));
}

void EpisodeListUI::preparewith(const std::vector<std::shared_ptr<SpritedDescriptionNovel>>& novels) {
    // Stops early when the scene gave no template maker or parent, which is why the loop below
    // checks both sizes.
    while (episodes.size() < novels.size() && cloneTemplate && contentTransform) {
        EpisodeUI& tile = cloneTemplate(*contentTransform);
        tile.transform().setLocalScale({1, 1, 1});
        episodes.push_back(&tile);
    }
    for (size_t i = 0; i < novels.size() && i < episodes.size(); ++i) episodes[i]->prepareWith(novels[i]);
}

} // namespace amorelle
