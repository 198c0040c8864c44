#pragma once

#include "story/SpritedDecription.h"

namespace amorelle {

// A novel of the catalogue: the title and description slots hold keys of the novel description table,
// the id is the catalogue identifier, the number slot the episodes out in Russian.
class SpritedDescriptionNovel : public SpritedDecription {
public:
    SpritedDescriptionNovel() = default;
    SpritedDescriptionNovel(const SpritedDecription& base, std::shared_ptr<amorelle::Sprite> horizPoster,
                            int32_t endNovel, int32_t localizedNovel)
        : SpritedDecription(base), _horizPoster(std::move(horizPoster)), _endNovel(endNovel),
          _localizedNovel(localizedNovel) {}

    const std::shared_ptr<amorelle::Sprite>& HorizPoster() const { return _horizPoster; }
    int32_t EndNovel() const { return _endNovel; }
    int32_t LocalizedNovel() const { return _localizedNovel; }

    // Episodes out in the given language: Russian counts its own, every other language the English count.
    int32_t episodesAvailable(int languageIndex) const {
        return languageIndex == 0 ? Intfield() : _localizedNovel;
    }
    // Finished once the player's episode counter has passed the last episode.
    bool isFinishedAt(int32_t episodeCounter) const { return _endNovel < episodeCounter; }
    bool isOfferedIn(int languageIndex) const { return languageIndex == 0 || _localizedNovel != 0; }

private:
    std::shared_ptr<amorelle::Sprite> _horizPoster;
    int32_t _endNovel = 0;
    int32_t _localizedNovel = 0;
};

} // namespace amorelle
