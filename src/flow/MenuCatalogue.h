#pragma once

#include "content/AllListsNovelInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace amorelle {

// The novels the catalogue menu shows: the catalogue as downloaded, its first list on the tiles, and
// the novel of the resume panel, which is always one of those tiles.
class MenuCatalogue {
public:
    const std::shared_ptr<AllListsNovelInfo>& novelsInfo() const { return novelsInfo_; }
    const std::vector<std::shared_ptr<SpritedDescriptionNovel>>& currentNovelList() const {
        return currentNovelList_;
    }
    const std::shared_ptr<SpritedDescriptionNovel>& lastSelectedInfo() const { return lastSelectedInfo_; }

    // No catalogue (a failed download) keeps the one there was.
    void arrived(std::shared_ptr<AllListsNovelInfo> lists);
    // The catalogue came with at least one novel.
    bool hasNovels() const;
    // The first novel of the first list, which a new player starts with; none when that list is empty.
    std::shared_ptr<SpritedDescriptionNovel> firstNovel() const;
    // The first list goes on the tiles; none without a catalogue.
    const std::vector<std::shared_ptr<SpritedDescriptionNovel>>* showFirstList();
    // The last played novel, by identifier, goes on the resume panel when it is on the tiles.
    bool resumeWith(const std::string& identifier);

private:
    std::shared_ptr<AllListsNovelInfo> novelsInfo_;
    std::vector<std::shared_ptr<SpritedDescriptionNovel>> currentNovelList_;
    std::shared_ptr<SpritedDescriptionNovel> lastSelectedInfo_;
};

} // namespace amorelle
