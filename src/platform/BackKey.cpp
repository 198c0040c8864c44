#include "platform/BackKey.h"

#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"

#include <algorithm>
#include <limits>

namespace amorelle {

std::uint64_t BackKey::servedFrame_ = std::numeric_limits<std::uint64_t>::max();

std::vector<BackKey*>& BackKey::live() {
    static std::vector<BackKey*> keys;
    return keys;
}

BackKey* BackKey::current() {
    for (auto it = live().rbegin(); it != live().rend(); ++it) {
        const Button* button = (*it)->gameObject().getComponent<Button>();
        if (button && button->isActiveAndEnabled() && button->interactable()) return *it;
    }
    return nullptr;
}

// However the key goes, it is never left in the list.
BackKey::~BackKey() {
    std::erase(live(), this);
}

void BackKey::onEnable() {
    live().push_back(this);
    if (Input::exists()) connection_ = Input::current().back.connect([this] { back(); });
}

void BackKey::onDisable() {
    std::erase(live(), this);
    connection_ = {};
}

void BackKey::back() {
    // Every live key hears the signal; the first to hear it answers for all of them, so a panel closed
    // by this press does not let the scene under it go back as well.
    const std::uint64_t frame = engine().frameCount();
    if (servedFrame_ == frame) return;
    servedFrame_ = frame;
    if (BackKey* key = current()) key->gameObject().getComponent<Button>()->click();
}

} // namespace amorelle
