#pragma once

#include "content/SpritedDescriptionNovel.h"

#include <memory>

namespace amorelle {

class Image;

// The novel the menu is to play and its detail panel: which novel, the tile its picture flew from,
// whether the panel is open (a second tap meanwhile is ignored), and whether play starts it over.
class SelectedNovelPanel {
public:
    const std::shared_ptr<SpritedDescriptionNovel>& currentSelectedInfo() const { return novel_; }
    Image* lastSelectedImage() const { return from_; }
    bool bigImageShowed() const { return open_; }
    bool currnetRestartMode() const { return restart_; }

    // The panel opens for the novel, its picture flying from the tile's.
    void opened(std::shared_ptr<SpritedDescriptionNovel> novel, Image* from) {
        novel_ = std::move(novel);
        from_ = from;
        open_ = true;
    }
    void closed() { open_ = false; }
    // A novel to play without the panel: the resume panel's, or a new player's first.
    void chosen(std::shared_ptr<SpritedDescriptionNovel> novel) { novel_ = std::move(novel); }
    void playing(bool restart) { restart_ = restart; }

private:
    std::shared_ptr<SpritedDescriptionNovel> novel_;
    Image* from_ = nullptr;
    bool open_ = false;
    bool restart_ = false;
};

} // namespace amorelle
