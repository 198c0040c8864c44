/*
 * Works out where each visible text of one collected frame is really drawn, and reports what does
 * not fit. The drawn rectangle comes from the text's layout, scale and alignment; it is held
 * against the element's box first, then against the texts met earlier in the same pass. DrawnText
 * only points at the game objects, and just the strings leave the call.
 */
#include "support/LayoutFaults.h"

#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Text.h"
#include "platform/TextLayout.h"

#include <string>
#include <vector>

namespace amorelle::testing {
namespace {

// Drawn lines may reach this far past a box: the font's own side bearings.
constexpr float slack = 2;

struct DrawnText {
    const GameObject* object;
    const GameObject* canvas;
    Rect box;
    Rect drawn;
};

std::string pathOf(const GameObject& object) {
    std::vector<const GameObject*> line;
    for (const GameObject* at = &object; at; at = at->parent()) line.push_back(at);
    std::string path;
    for (auto at = line.rbegin(); at != line.rend(); ++at) {
        if (at != line.rbegin()) path += '/';
        path += (*at)->name();
    }
    return path;
}

// The search starts at the object itself, so the nearest canvas wins over an outer one. Without a
// canvas the answer is null, and two such texts count as sharing one.
const GameObject* canvasOf(const GameObject& object) {
    for (const GameObject* at = &object; at; at = at->parent())
        if (at->getComponent<Canvas>()) return at;
    return nullptr;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.xMax() <= outer.xMax() + slack &&
           inner.yMax() <= outer.yMax() + slack;
}

} // namespace

std::vector<std::string> layoutFaults(Engine& engine) {
    DrawList frame;
    frame.collect(engine);
    std::vector<DrawnText> texts;
    std::vector<std::string> faults;
    for (const UiElement& element : frame.interface()) {
        Text* text = element.object->getComponent<Text>();
        if (!text || !text->isActiveAndEnabled() || text->text().empty() || text->drawnColor().a < 0.05f)
            continue;
        const Rect shown = intersection(element.rect, element.clip);
        // Scrolled out of sight: nothing of it is drawn.
        if (shown.width <= 0 || shown.height <= 0) continue;
        const TextLayout& lines = text->layout();
        const float width = lines.widestLine() * element.scale.x;
        const float height = lines.height() * element.scale.y;
        const Rect box = element.rect;
        // Any other alignment keeps the box's left edge and its top, with y growing upward. For a
        // box from y 100 to 150 and a Middle text 30 high, top is 125 + 15 = 140 and the drawn
        // rectangle starts at 110.
        float x = box.x;
        if (text->alignment == TextAlign::Center) x = box.center().x - width / 2;
        if (text->alignment == TextAlign::Right) x = box.xMax() - width;
        float top = box.yMax();
        if (text->verticalAlignment == TextVerticalAlign::Middle) top = box.center().y + height / 2;
        if (text->verticalAlignment == TextVerticalAlign::Bottom) top = box.y + height;
        const DrawnText drawn{
            element.object, canvasOf(*element.object), box, {x, top - height, width, height}};
        const std::string name = pathOf(*element.object) + " \"" + text->text() + "\"";
        if (lines.brokeAWord()) faults.push_back(name + " breaks a word");
        if (!inside(drawn.drawn, box)) faults.push_back(name + " runs out of its box");
        for (const DrawnText& other : texts) {
            if (other.canvas != drawn.canvas) continue;
            const Rect both = intersection(other.drawn, drawn.drawn);
            if (both.width > slack && both.height > slack)
                faults.push_back(name + " runs into " + pathOf(*other.object));
        }
        // Added after the comparison, so a text never meets itself and each pair is reported once,
        // under the later one's name.
        texts.push_back(drawn);
    }
    return faults;
}

} // namespace amorelle::testing
