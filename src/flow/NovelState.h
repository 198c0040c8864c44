#pragma once

#include "content/EpisodeLocal.h"
#include "content/SpritedDescriptionNovel.h"
#include "persistence/DataKeeper.h"
#include "persistence/IntSaveData.h"

#include <memory>
#include <string>

namespace amorelle {

class EpisodeData;

// The novel the game manager is about: the one the menu selected or an episode is prepared of, by
// catalogue record, identifier and novel name (n3), with its episode counter and progress record,
// and the last played novel's counter for the resume panel. The counter is always the named novel's:
// naming another novel lets it go, and it is looked up again when next wanted.
class NovelState {
public:
    const std::shared_ptr<SpritedDescriptionNovel>& currentNovelInfo() const { return info_; }
    const std::string& currentNovelId() const { return id_; }
    const std::string& currentNovelName() const { return name_; }
    // The current novel's episode counter, a record of the counter cache; none until wanted.
    IntSaveData* currentlastEpNum() const { return counter_; }
    IntSaveData* lastPlayedEpNum() const { return lastPlayedCounter_; }
    // The progress record of the episode prepared last; none before one is.
    EpisodeData* currentEpisodeData() const { return progress_; }
    // Titles and descriptions of all novels, from "loc_nov_desc"; none until the menu has them.
    const std::shared_ptr<EpisodeLocal>& novelsDescr() const { return descriptions_; }

    // A novel's episode counter in the cache: 1 for a novel never played.
    static IntSaveData& episodeCounterOf(DataKeeper& counters, const std::string& novelName);

    // The menu selected the novel; none leaves the record empty and the name as it was.
    void selected(std::shared_ptr<SpritedDescriptionNovel> novel);
    // The novel is played by its catalogue identifier, under which the server and the reading
    // record know it.
    void opened(std::string novelId) { id_ = std::move(novelId); }
    // An episode of the named novel is being prepared.
    void preparing(const std::string& novelName);
    // The current novel's counter, bound on first use.
    IntSaveData& episodeCounter(DataKeeper& counters);
    void lastPlayed(IntSaveData& counter) { lastPlayedCounter_ = &counter; }
    void progressInstalled(EpisodeData* progress) { progress_ = progress; }
    void describedBy(std::shared_ptr<EpisodeLocal> descriptions) { descriptions_ = std::move(descriptions); }

    // The selected novel's next episode is not out yet in the given language.
    bool isWaitNewSerias(int language) const;
    // The selected novel's final episode has been played.
    bool isEndOfCurrentNovel() const;

private:
    std::shared_ptr<SpritedDescriptionNovel> info_;
    std::string id_;
    std::string name_;
    IntSaveData* counter_ = nullptr;
    IntSaveData* lastPlayedCounter_ = nullptr;
    EpisodeData* progress_ = nullptr;
    std::shared_ptr<EpisodeLocal> descriptions_;
};

} // namespace amorelle
