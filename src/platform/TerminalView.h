#pragma once

#include "platform/Lifetime.h"
#include "platform/Math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

class Button;
class Engine;
class GameObject;
class Input;

// A frame as words: every visible text and every button a press can reach, scene by scene (overlays
// after the scene under them), each in reading order, top to bottom and left to right. Buttons and
// text fields are numbered from 1 and pressed through the same pointer input the window uses, so a
// veil or a fade keeps them as out of reach as it keeps a finger. The game adds describers for
// objects whose meaning is more than their texts (a bubble's speaker and kind) and stage lines for
// what is not drawn as text (background, music).
class TerminalView {
public:
    // Words for an object and everything below it, or nothing to let the view read its texts. A
    // described button keeps its number; its words become its whole label, its state included.
    using Describer = std::function<std::optional<std::string>(const GameObject&)>;
    // Lines about the stage, shown above the interface.
    using StageLines = std::function<std::vector<std::string>(Engine&)>;

    // A button, or a text field (pressing gives it the keyboard).
    struct ListedButton {
        Lifetime::Watch life;
        // Where a press lands, in canvas coordinates.
        Vec2 point;
        std::string label;
    };

    void addDescriber(Describer describer) { describers_.push_back(std::move(describer)); }
    void addStageLines(StageLines lines) { stage_.push_back(std::move(lines)); }

    // Reads the engine's current frame.
    void collect(Engine& engine);
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines joined, one per row.
    std::string text() const;
    const std::vector<ListedButton>& buttons() const { return buttons_; }

    // Queues a press and release on button `number` (from 1) for the next input phase; false when
    // there is no such button or it is gone.
    bool press(int number, Input& input) const;

    // A button's words when nobody described it: its label, else its texts, else its object's name.
    static std::string labelOf(const Button& button);
    // Texts of an object and its active children, in hierarchy order, joined by " · ".
    static std::string textsBelow(const GameObject& object);

private:
    std::optional<std::string> describe(const GameObject& object) const;

    std::vector<Describer> describers_;
    std::vector<StageLines> stage_;
    std::vector<std::string> lines_;
    std::vector<ListedButton> buttons_;
};

} // namespace amorelle
