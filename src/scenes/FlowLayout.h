#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Signal.h"
#include "platform/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace amorelle {

class GameObject;
class Image;
class Scene;
class Sprite;

// The shapes the game's dialogs share: a veil, a paper card, pills and texts in the palette.
namespace flowLayout {

inline const Color ink = Color::rgb(0x2B2233);
inline const Color paper = Color::rgb(0xFFFDF8);
inline const Color rose = Color::rgb(0xE0527A);
inline const Color plum = Color::rgb(0x3B2A4D, 0.92f);
inline const Color white = Color::rgb(0xFFFFFF);
inline const Color gold = Color::rgb(0xF4B942);

// The plum bar across the top of the menu, the story and the editor.
inline constexpr float topBarHeight = 120;

// A text of the global table that follows the language.
class LocalizedText : public Component {
public:
    std::string key;

protected:
    void start() override;

private:
    void show();
    Signal<int>::ScopedConnection languageChanged_;
};

// A picture of assets/ui/ by its path there without ".png" ("menu/close"); none, and logged, when it
// is missing.
std::shared_ptr<Sprite> uiPicture(std::string_view path);
// A button's label from the global table that follows the language.
class LocalizedLabel : public Component {
public:
    std::string key;
    void show();

protected:
    void start() override;

private:
    Signal<int>::ScopedConnection languageChanged_;
};

// A balance on a chip, read out as its figure and the word for what it counts ("10 crystal(s)"), in
// the interface language at the moment it is read: a bare number says nothing to a player who cannot
// see the icon beside it.
class BalanceLabel : public Component {
public:
    // The global table's word for the unit, with its leading space ("crystals", "keys").
    std::string unitKey;
    Text* count = nullptr;
    std::string words() const;
};

// Names a button for the terminal player and screen readers, in the interface language (and again
// whenever it changes): icons say nothing by themselves.
GameObject& labelled(GameObject& button, const char* key);
// A picture of assets/ui/flow/.
std::shared_ptr<Sprite> picture(std::string_view name);
// A picture of assets/ui/story/.
std::shared_ptr<Sprite> storyPicture(std::string_view name);
Text& addText(GameObject& object, float size, Color color, FontStyle style = FontStyle::Regular,
              TextAlign align = TextAlign::Center);
// The smallest a text of the interface shrinks to where the longer language does not fit its box.
inline constexpr float fittingShare = 0.6f;
// Lets the text shrink to fit its box rather than run out of it or break a word.
Text& fitting(Text& text);
Image& addImage(GameObject& object, std::shared_ptr<Sprite> sprite, Color color = white);
// A text child placed in its parent, shrinking to fit it.
Text& label(GameObject& parent, const char* name, const std::string& text, float size, Color color,
            Vec2 anchor, Vec2 box, Vec2 offset = {}, FontStyle style = FontStyle::Regular);
// A pill button with its label: "pill_rose" white on rose, "pill_outline" rose on paper.
GameObject& pill(GameObject& parent, const char* name, const char* sprite, const std::string& text,
                 Vec2 anchor, Vec2 size, Vec2 offset, std::function<void()> onTap);
// The top bar, empty, across the top of the canvas.
GameObject& topBar(GameObject& canvas);
// The canvas of an overlay with the veil over everything under it.
GameObject& overlayCanvas(Scene& scene);
// A paper card centred on the canvas.
GameObject& card(GameObject& canvas, const char* sprite, Vec2 size, Vec2 offset = {});
// The price's paused fades that the story's choices and the editor play by id: "money_show" brings the
// price in, "money_hide" takes it out and then hides it.
void addPriceFades(GameObject& price, float seconds, std::function<void(const float&)> setAlpha);

} // namespace flowLayout
} // namespace amorelle
