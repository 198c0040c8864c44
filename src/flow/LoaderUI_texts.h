#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace amorelle {

class Text;

// The tips line on the loader: every tip once per cycle in a random order, and never the same tip twice
// in a row, across cycles too.
class LoaderUI_texts : public Component {
public:
    // Set in the scene.
    Text* text = nullptr;
    // The tips not yet shown in this cycle.
    std::vector<int32_t> indexes;
    int32_t lastIndex = -1;

    static constexpr int tipCount = 10;
    static constexpr const char* fadeId = "inText";

    // The localisation key of tip number n (0 to 9); any other number gives the fifth tip.
    static std::string getTextForNum(int n);
    // Called by the line's fade at its end: the next tip, faded in.
    void animationEnd();
    void chooseTip();

protected:
    void start() override;

private:
    std::mt19937 random_{std::random_device{}()};
};

} // namespace amorelle
