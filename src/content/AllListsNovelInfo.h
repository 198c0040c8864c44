#pragma once

#include "content/SpritedDescriptionNovel.h"

#include <memory>
#include <string>
#include <vector>

namespace amorelle {

// One titled list of novels, in the order the menu shows them.
class SpritedDescriptionList {
public:
    SpritedDescriptionList() = default;
    SpritedDescriptionList(std::string title, std::vector<std::shared_ptr<SpritedDescriptionNovel>> infoList)
        : _title(std::move(title)), _infoList(std::move(infoList)) {}

    const std::string& Title() const { return _title; }
    const std::vector<std::shared_ptr<SpritedDescriptionNovel>>& InfoList() const { return _infoList; }

private:
    std::string _title;
    std::vector<std::shared_ptr<SpritedDescriptionNovel>> _infoList;
};

// The whole novel catalogue, delivered under the key "startList"; the menu shows its first list.
class AllListsNovelInfo {
public:
    AllListsNovelInfo() = default;
    explicit AllListsNovelInfo(std::vector<SpritedDescriptionList> allListsNovels)
        : _allListsNovels(std::move(allListsNovels)) {}

    const std::vector<SpritedDescriptionList>& AllListsNovels() const { return _allListsNovels; }

private:
    std::vector<SpritedDescriptionList> _allListsNovels;
};

} // namespace amorelle
