#pragma once

#include "story/SpritedDecription.h"

#include <memory>

namespace amorelle {

// What the item overlay shows: the item, and whether the story uses it or the player takes it. The
// story offers one at a time; the next offer replaces it.
class ItemOffer {
public:
    const std::shared_ptr<SpritedDecription>& currentItem() const { return item_; }
    bool isUseItem() const { return use_; }

    // None when the episode has no such item: the overlay shows no name.
    void offer(bool useItem, std::shared_ptr<SpritedDecription> item) {
        use_ = useItem;
        item_ = std::move(item);
    }

private:
    std::shared_ptr<SpritedDecription> item_;
    bool use_ = false;
};

} // namespace amorelle
