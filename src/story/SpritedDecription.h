#pragma once

#include "platform/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace amorelle {

// A thing with a picture, a title and an identifier: a story item, or one of the heroine's clothes,
// hairstyles and accessories. The two value slots mean different things in each use.
class SpritedDecription {
public:
    SpritedDecription() = default;
    SpritedDecription(std::string title, std::string description, std::shared_ptr<amorelle::Sprite> sprite,
                      std::string id, int32_t intfield, bool boolfield)
        : _title(std::move(title)), _description(std::move(description)), _sprite(std::move(sprite)),
          _id(std::move(id)), _intfield(intfield), _boolfield(boolfield) {}
    virtual ~SpritedDecription() = default;

    const std::string& Title() const { return _title; }
    const std::string& Description() const { return _description; }
    const std::shared_ptr<amorelle::Sprite>& Sprite() const { return _sprite; }
    const std::string& Id() const { return _id; }
    int32_t Intfield() const { return _intfield; }
    bool Boolfield() const { return _boolfield; }

private:
    std::string _title;
    std::string _description;
    std::shared_ptr<amorelle::Sprite> _sprite;
    std::string _id;
    int32_t _intfield = 0;
    bool _boolfield = false;
};

} // namespace amorelle
