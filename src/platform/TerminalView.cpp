/*
 * Turns a drawn frame into lines of text and a numbered list of things to press. Collecting walks
 * the draw list in drawing order, gathers one group of items for each canvas, drops what is
 * covered or out of reach, then sorts each group into reading order and numbers its buttons.
 * Pressing looks a number up in that list and sends a mouse click to the stored point. Lines and
 * buttons are rebuilt on each collect, so numbers hold until the next one.
 */
#include "platform/TerminalView.h"

#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphic.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/InputField.h"
#include "platform/Slider.h"
#include "platform/Text.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_set>

namespace amorelle {
namespace {

// Alpha below which a text or a picture counts as not there, and from which a picture hides what is under it.
constexpr float invisibleAlpha = 0.05f;
constexpr float opaqueAlpha = 0.99f;
// Middles closer than this are one row of reading.
constexpr float rowHeight = 8;

// What is left of an element after its clip and the screen edge; an element scrolled out of view
// has no width or height left.
Rect shownPart(const UiElement& element) {
    return intersection(intersection(element.rect, element.clip), Canvas::rect());
}

bool covers(const Rect& outer, const Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.xMax() >= inner.xMax() &&
           outer.yMax() >= inner.yMax();
}

// Strict: an object is not below itself.
bool isBelow(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* at = object.parent(); at; at = at->parent())
        if (at == &ancestor) return true;
    return false;
}

// The slider, button or field a press at this point reaches, as pointer input finds it.
const Component* pressedAt(const DrawList& frame, Vec2 point) {
    const Input::PressTarget target = Input::pressTargetIn(frame, point);
    if (target.slider) return target.slider;
    if (target.button) return target.button;
    return target.field;
}

void splitLines(const std::string& text, std::vector<std::string>& into) {
    std::istringstream stream(text);
    for (std::string row; std::getline(stream, row);)
        if (!row.empty()) into.push_back(row);
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Holds either rows of text or one button, never both; its place decides where it is read.
struct Item {
    Rect place;
    std::vector<std::string> rows;
    std::optional<TerminalView::ListedButton> button;
};

} // namespace

// The lambda takes itself as a parameter so that it can recurse. An inactive object ends its whole
// branch, and line breaks become spaces because the result is used as a one-row label.
std::string TerminalView::textsBelow(const GameObject& object) {
    std::string joined;
    auto visit = [&joined](const GameObject& at, auto& self) -> void {
        if (!at.activeInHierarchy()) return;
        if (const Text* text = liveOn<Text>(at); text && !text->text().empty()) {
            if (!joined.empty()) joined += " · ";
            joined += oneLine(text->text());
        }
        for (const auto& child : at.children()) self(*child, self);
    };
    visit(object, visit);
    return joined;
}

std::string TerminalView::labelOf(const Button& button) {
    if (!button.label.empty()) return button.label;
    std::string texts = textsBelow(button.gameObject());
    return texts.empty() ? "<" + button.gameObject().name() + ">" : texts;
}

// Describers are asked in the order they were added and the first answer wins. An empty string is
// an answer too, and silences the object.
std::optional<std::string> TerminalView::describe(const GameObject& object) const {
    for (const Describer& describer : describers_)
        if (auto words = describer(object)) return words;
    return std::nullopt;
}

void TerminalView::collect(Engine& engine) {
    lines_.clear();
    buttons_.clear();
    for (const StageLines& stage : stage_)
        for (std::string& line : stage(engine)) lines_.push_back("~ " + line);

    DrawList frame;
    frame.collect(engine);
    const std::vector<UiElement>& elements = frame.interface();

    // Later elements are drawn over earlier ones, so only those after the index can hide it. A
    // single opaque picture must cover the whole visible part: one at alpha 1 over the full screen
    // hides a button, one at 0.5 does not, and two that each cover half do not either.
    auto hidden = [&elements](size_t index) {
        const Rect shown = shownPart(elements[index]);
        if (shown.width <= 0 || shown.height <= 0) return true;
        for (size_t above = index + 1; above < elements.size(); ++above) {
            // An object's own pictures (a bubble's body, a button's face) are part of it, not over it.
            if (isBelow(*elements[above].object, *elements[index].object)) continue;
            const Image* image = liveOn<Image>(*elements[above].object);
            if (image && image->drawnColor().a >= opaqueAlpha && covers(shownPart(elements[above]), shown))
                return true;
        }
        return false;
    };

    // Items of one canvas are read in place order; canvases follow one another as they are drawn.
    std::vector<std::vector<Item>> canvases;
    // Objects whose words are already given by themselves or an object above them. A child of a
    // spoken object is skipped and marked in turn, which carries the mark down to grandchildren;
    // this relies on parents coming before their children in the list.
    std::unordered_set<const GameObject*> spoken;
    for (size_t index = 0; index < elements.size(); ++index) {
        const GameObject& object = *elements[index].object;
        if (object.getComponent<Canvas>()) canvases.emplace_back();
        if (canvases.empty()) continue;
        if (object.parent() && spoken.contains(object.parent())) {
            spoken.insert(&object);
            continue;
        }
        Item item{shownPart(elements[index]), {}, std::nullopt};
        Button* button = liveOn<Button>(object);
        if (button && button->interactable() && !hidden(index)) {
            // The middle of the visible part, not of the whole button: if just the left 40 of 100
            // units show, the press lands at 20, where it can be reached.
            const Vec2 point = item.place.center();
            const Graphic* look = button->targetGraphic();
            const float alpha = look && look->isActiveAndEnabled() ? look->drawnColor().a : 0;
            std::optional<std::string> words = describe(object);
            const bool silent = !words && button->label.empty() && textsBelow(object).empty();
            // A veil or another control that takes the press at this point keeps the button off
            // the list; its texts may still be read as plain lines. A button with no words and no
            // visible look is left out too, as the player could not tell what it is.
            if (pressedAt(frame, point) == button && !(silent && alpha < invisibleAlpha)) {
                std::string label = words ? *words : labelOf(*button);
                // Words a describer gives say the button's state themselves: an icon drawn faint only
                // because another is chosen is not a dimmed control.
                if (!words && alpha >= invisibleAlpha && alpha < opaqueAlpha) label += " (dimmed)";
                item.button = ListedButton{button->lifetime(), point, label};
                spoken.insert(&object);
                canvases.back().push_back(std::move(item));
                continue;
            }
        }
        if (const InputField* field = liveOn<InputField>(object);
            field && field->interactable && !hidden(index) &&
            pressedAt(frame, item.place.center()) == field) {
            // Its placeholder and typed text are below it; the field says both at once.
            const std::string typed = field->text();
            // The trailing underscore stands for the cursor of the field that has the keyboard.
            item.button = ListedButton{field->lifetime(), item.place.center(),
                                       "type: " + (typed.empty() ? textsBelow(object) : typed) +
                                           (field->focused() ? "_" : "")};
            spoken.insert(&object);
            canvases.back().push_back(std::move(item));
            continue;
        }
        if (auto words = describe(object)) {
            // Marked even when hidden, so that its children do not speak in its place.
            spoken.insert(&object);
            if (!hidden(index)) splitLines(*words, item.rows);
        } else if (const Text* text = liveOn<Text>(object); text && !text->text().empty() &&
                                                            text->drawnColor().a >= invisibleAlpha &&
                                                            !hidden(index)) {
            splitLines(text->text(), item.rows);
        }
        if (!item.rows.empty()) canvases.back().push_back(std::move(item));
    }

    for (std::vector<Item>& items : canvases) {
        // Canvas y grows upward, hence the minus. Middles at 100 and 98 give -12.5 and -12.25,
        // both floored to -13, so x decides; a middle at 90 gives -12 and is read later. Fixed
        // bands keep the order consistent, which comparing distances between pairs would not.
        // Equal items stay in drawing order.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            // Rows by the middle of each item, so that a button drawn larger when chosen (or icons and chips
            // of different heights in one bar) keeps its place and its number.
            const float rowA = std::floor(-a.place.center().y / rowHeight),
                        rowB = std::floor(-b.place.center().y / rowHeight);
            return rowA != rowB ? rowA < rowB : a.place.x < b.place.x;
        });
        for (Item& item : items) {
            if (item.button) {
                // The number is the list's size after adding, so it starts at 1 and runs on from
                // canvas to canvas.
                buttons_.push_back(std::move(*item.button));
                lines_.push_back(std::string("[")
                                     .append(std::to_string(buttons_.size()))
                                     .append("] ")
                                     .append(buttons_.back().label));
            } else {
                for (std::string& row : item.rows) lines_.push_back(std::move(row));
            }
        }
    }
}

std::string TerminalView::text() const {
    std::string joined;
    for (const std::string& line : lines_) joined += line + "\n";
    return joined;
}

bool TerminalView::press(int number, Input& input) const {
    if (number < 1 || number > static_cast<int>(buttons_.size())) return false;
    const ListedButton& listed = buttons_[static_cast<size_t>(number - 1)];
    // The button may have been destroyed since the frame was read; the watch tells without
    // touching it.
    if (!listed.life.alive()) return false;
    // Points are stored in canvas units, while mouse events carry screen pixels. Press and release
    // share one point, making a click and not a drag.
    const Vec2 screen = Canvas::canvasToScreen(listed.point);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<Sint32>(std::lround(screen.x));
        event.button.y = static_cast<Sint32>(std::lround(screen.y));
        input.handle(event);
    }
    return true;
}

} // namespace amorelle
