#pragma once

#include "content/SpritedDescriptionNovel.h"
#include "platform/Component.h"
#include "platform/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace amorelle {

class Button;
class GameObject;
class Image;
class Text;

// Sizes a picture so that it covers a frame of that width and height, hung at the anchor (centred by
// default); the frame's mask cuts what sticks out.
void coverFrame(Image& picture, float heightFor, float widthFor, Vec2 anchor = {0.5f, 0.5f});
// A key of the novel description table in the selected language; the key itself before the table came.
std::string novelText(const std::string& key);

// One tile of the novel list: the title and the picture of a novel, and its badge when it has one.
class EpisodeUI : public Component {
public:
    float heightFor = 587;
    float widthFor = 342;
    // Set in the scene.
    Text* nameOfNovel = nullptr;
    Image* episodeIcon = nullptr;
    // Optional.
    GameObject* shildicNov = nullptr;

    const std::shared_ptr<SpritedDescriptionNovel>& CurrentNovel() const { return currentNovel; }
    Image* EpisodeIcon() const { return episodeIcon; }

    // Hidden when English is selected and the novel is not translated.
    virtual void prepareWith(std::shared_ptr<SpritedDescriptionNovel> novel);

protected:
    std::shared_ptr<SpritedDescriptionNovel> currentNovel;
};

// A tile that is a button: a tap selects its novel in the live menu.
class EpisodeUI_Buttoned : public EpisodeUI {
public:
    // Set in the scene: the tile's button; when left empty, the one on the tile's own object.
    Button* button = nullptr;

protected:
    void start() override;
};

// The detail panel: the tile's picture and title, the description and the episode line.
class EpisodeUI_BigNovelInfo : public EpisodeUI {
public:
    // The panel's frame, there before its first start: the menu fills the panel while it is hidden.
    EpisodeUI_BigNovelInfo() {
        heightFor = 1033;
        widthFor = 720;
    }

    std::string currentNovelId = "-1";
    // Set in the scene; the description is optional.
    Text* description = nullptr;
    Text* currenrSeria = nullptr;

    void prepareWith(std::shared_ptr<SpritedDescriptionNovel> novel) override;
};

// The list of novels: tiles cloned once from the first one and reused on every refill.
class EpisodeListUI : public Component {
public:
    // Set in the scene: the template tile first.
    std::vector<EpisodeUI*> episodes;
    GameObject* contentTransform = nullptr;
    // Set in the scene: builds one more tile like the template under the given parent (the engine
    // copies no objects, so the scene that made the template makes its copies).
    std::function<EpisodeUI&(GameObject& parent)> cloneTemplate;

    void preparewith(const std::vector<std::shared_ptr<SpritedDescriptionNovel>>& novels);
};

} // namespace amorelle
