#pragma once

#include "content/EpisodeLocal.h"
#include "story/HeroPerson.h"
#include "story/Person.h"
#include "story/SpritedDecription.h"

#include "platform/AudioClip.h"
#include "platform/Component.h"
#include "platform/ContentCatalog.h"
#include "platform/Lifetime.h"
#include "platform/Sprite.h"
#include "story/DialogueGraph.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace amorelle {

// The game's one gateway to downloaded content: prepares the novel catalogue before the menu opens,
// downloads and loads everything an episode needs, answers person and item look-ups during play,
// holds at most one background picture, and gives an episode's content back when the player leaves it.
class ResourceManager {
public:
    using BoolCallback = std::function<void(bool)>;
    using ProgressCallback = std::function<void(float)>;
    using PictureCallback = std::function<void(std::shared_ptr<Sprite>)>;

    explicit ResourceManager(ContentCatalog& catalog);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Downloads what "startList" needs. The result is false when it cannot all be had (no network and
    // not cached, or a file that failed its check), so the caller shows the internet alert instead of
    // going on with nothing; progress runs on the host every 0.05 s while the download is out.
    void prepareListsOfNovels(BoolCallback result, Component& routineHost, ProgressCallback progress);
    // The same for one episode (novel name n1, episode name ep2), after forgetting the previous one's
    // persons and items.
    void prepareForNovelEpisode(const std::string& novelName, const std::string& episodeName,
                                BoolCallback result, Component& routineHost, ProgressCallback progress);
    // Loads the prepared episode's graph, persons, sounds, items and text table; once all five are in,
    // true when the graph could be read (without it there is nothing to play), whatever the others found.
    void loadResourcesForNovelEpisode(BoolCallback result);
    // The last preparation or load failed on content that arrived but is damaged (a file that does not
    // match its hash, a graph that does not read), not on the network.
    bool contentDamaged() const { return damaged_; }

    // The person under the id, or the heroine (id 1) for an id the episode does not have.
    std::shared_ptr<Person> getPersonForId(int32_t id) const;
    std::shared_ptr<SpritedDecription> getItemDescriptioForId(const std::string& id) const;

    // One request at a time: a newer request's callback replaces the one in flight. A picture that
    // cannot be loaded calls back with none, so whoever waits for it can go on. The background asked for
    // while it is still on its way is answered when it arrives.
    void getBackGroundForName(const std::string& name, PictureCallback callback);
    // Starts loading the background into the held slot without waiting for it, so that asking for it
    // later finds it decoded or on its way.
    void preloadBackground(const std::string& name);
    // The background the story will open on, asked as soon as the graph is read (with the graph), so its
    // picture decodes while the rest of the episode loads and the stage is built; none when unset.
    std::function<std::string(DialogueGraph& graph)> openingBackground;
    void getSpriteForName(const std::string& name, PictureCallback callback);

    void clearMemoryForEpisode();
    // Empties the download cache, so that everything is downloaded again.
    void clearCache();

    // The audio manager takes the episode's clips under their names, and drops them all on release.
    std::function<void(const std::string& name, std::shared_ptr<AudioClip> clip)> audioClipAdded;
    std::function<void()> audioClipsCleared;

    std::string currentTag;
    bool peoplesLoaded = false;
    bool itemsLoaded = false;
    bool audioLoaded = false;
    bool graphLoaded = false;
    bool localLoaded = false;
    std::string loadedNovelName;
    std::shared_ptr<HeroPerson> currentHero;
    std::shared_ptr<DialogueGraph> curGraph;
    std::shared_ptr<EpisodeLocal> curLocal;
    std::map<int32_t, std::shared_ptr<Person>> peoplesDic;
    std::map<std::string, std::shared_ptr<SpritedDecription>> invItems;
    BoolCallback loadResult;
    PictureCallback spriteResult;
    std::string cuurentBGLoaded;
    std::shared_ptr<Sprite> lastLoadedSprite;
    ContentCatalog::Handle persResult = ContentCatalog::noHandle;
    ContentCatalog::Handle itemsRes = ContentCatalog::noHandle;
    ContentCatalog::Handle audioRes = ContentCatalog::noHandle;

private:
    void prepare(const std::string& key, BoolCallback result, Component& routineHost,
                 ProgressCallback progress);
    void finishIfAllLoaded();
    void loadPicture(const std::string& key, bool background);
    void holdBackground(const std::string& key);
    void onPictureLoaded(const std::string& key, bool background, ContentCatalog::Handle handle,
                         std::shared_ptr<Sprite> picture);
    void release(ContentCatalog::Handle& handle);

    ContentCatalog& catalog_;
    std::shared_ptr<const ContentDownload> download_;
    // Counts preparations, so that only the latest one answers.
    uint64_t preparation_ = 0;
    bool damaged_ = false;
    ContentCatalog::Handle graphHandle_ = ContentCatalog::noHandle;
    ContentCatalog::Handle backgroundHandle_ = ContentCatalog::noHandle;
    // The held background is still being loaded; the callback waiting, if any, is a background's.
    bool backgroundLoading_ = false;
    bool backgroundAnswers_ = false;
    Lifetime lifetime_;
};

} // namespace amorelle
