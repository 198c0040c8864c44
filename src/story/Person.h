#pragma once

#include "platform/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace amorelle {

// One character of a novel: names in both languages, the figure and one face overlay per emotion
// (ordered Angry, Fear, Sad, Happy, Surprised, Thinked).
class Person {
public:
    Person() = default;
    Person(std::string ruName, std::string engName)
        : _ru_name(std::move(ruName)), _eng_name(std::move(engName)) {}
    virtual ~Person() = default;

    // The name in the selected text language.
    const std::string& personName() const;
    // Russian for index 0, English for any other index.
    const std::string& personNameFor(int languageIndex) const {
        return languageIndex == 0 ? _ru_name : _eng_name;
    }

    // The face for an index, or none past the end of the list.
    std::shared_ptr<Sprite> getSpriteForIndex(int index) const;

    // The asset's own name, for the log.
    std::string name;
    int personId = 0;
    std::shared_ptr<Sprite> sprite;
    std::vector<std::shared_ptr<Sprite>> emotions;

private:
    std::string _ru_name;
    std::string _eng_name;
};

} // namespace amorelle
