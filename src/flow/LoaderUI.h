#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <memory>
#include <string>

namespace amorelle {

class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;

// The full-screen content loader: the novel's picture covering the screen, a progress bar and its
// percentage. The game's logo stands in until the first picture arrives.
class LoaderUI : public Component {
public:
    // Set in the scene.
    Image* image = nullptr;
    GameObject* logo = nullptr;
    RectTransform* progressImage = nullptr;
    Text* procentText = nullptr;

    void setImageForBG(std::shared_ptr<Sprite> sprite);
    // p from 0 to 1; the first 40 % of the work fills most of the bar.
    void setProcent(float proc);

    // The fraction the bar shows for progress p.
    static float shownFraction(float p);
    static Vec2 barSize(float fraction);
    // The percentage as "{0:.00}%": two decimals, no digit before the point below 1 %.
    static std::string percentText(float fraction);
    // The picture's size in canvas pixels so that it covers a screen of the given pixel size.
    static Vec2 coverSize(Vec2 picture, Vec2 screen);

protected:
    void onEnable() override;

private:
    void sizePicture();
};

} // namespace amorelle
