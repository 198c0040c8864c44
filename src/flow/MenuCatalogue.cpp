/*
 * Keeps the downloaded catalogue and answers the menu's questions about it. showFirstList() must
 * run before resumeWith(), which searches only the list copied there.
 */
#include "flow/MenuCatalogue.h"

#include <algorithm>

namespace amorelle {

void MenuCatalogue::arrived(std::shared_ptr<AllListsNovelInfo> lists) {
    if (lists) novelsInfo_ = std::move(lists);
}

// Looks through every list, so it can be true while firstNovel(), which reads only the first list,
// gives none.
bool MenuCatalogue::hasNovels() const {
    if (!novelsInfo_) return false;
    return std::any_of(novelsInfo_->AllListsNovels().begin(), novelsInfo_->AllListsNovels().end(),
                       [](const auto& list) { return !list.InfoList().empty(); });
}

std::shared_ptr<SpritedDescriptionNovel> MenuCatalogue::firstNovel() const {
    if (!novelsInfo_ || novelsInfo_->AllListsNovels().empty()) return nullptr;
    const auto& first = novelsInfo_->AllListsNovels().front().InfoList();
    return first.empty() ? nullptr : first.front();
}

const std::vector<std::shared_ptr<SpritedDescriptionNovel>>* MenuCatalogue::showFirstList() {
    if (!novelsInfo_ || novelsInfo_->AllListsNovels().empty()) return nullptr;
    // The tiles get a copy of the list, so a catalogue arriving later does not change them until
    // this is called again.
    currentNovelList_ = novelsInfo_->AllListsNovels().front().InfoList();
    return &currentNovelList_;
}

bool MenuCatalogue::resumeWith(const std::string& identifier) {
    auto found = std::find_if(currentNovelList_.begin(), currentNovelList_.end(),
                              [&](const auto& novel) { return novel && novel->Id() == identifier; });
    // An unknown identifier leaves the earlier selection in place.
    if (found == currentNovelList_.end()) return false;
    lastSelectedInfo_ = *found;
    return true;
}

} // namespace amorelle
