/*
 * Brings an episode in by two stages: a download under a tag, then five loads under the same tag
 * that fill the maps, the graph, the text table and the sounds. prepareForNovelEpisode must come
 * first, as it sets the tag and clears the flags finishIfAllLoaded waits on. Both stages answer
 * through the one loadResult slot. Pictures take their own path through loadPicture and
 * onPictureLoaded, where a background is kept in a single slot and any other picture's handle is
 * given back at once.
 */
#include "content/ResourceManager.h"

#include "content/ContentDocuments.h"
#include "content/ContentKeys.h"

#include "platform/Log.h"

namespace amorelle {
namespace {

constexpr float progressPollSeconds = 0.05f;

// Tells the loader how far the download is until it is done or complete.
Routine reportProgress(std::shared_ptr<const ContentDownload> download,
                       ResourceManager::ProgressCallback progress) {
    // The routine has its own share of the download, so it can go on polling after prepare has put
    // a newer one in download_. A download already done ends the loop before any report, so the
    // caller may never be told 1.
    for (;;) {
        if (download->isDone()) co_return;
        const float fraction = download->fraction();
        if (progress) progress(fraction);
        if (fraction == 1.0f) co_return;
        co_await WaitSeconds{progressPollSeconds};
    }
}

} // namespace

ResourceManager::ResourceManager(ContentCatalog& catalog) : catalog_(catalog) {}

void ResourceManager::prepare(const std::string& key, BoolCallback result, Component& routineHost,
                              ProgressCallback progress) {
    loadResult = std::move(result);
    damaged_ = false;
    // A preparation asked for while another is out replaces it: the older download's end (the menu's
    // look for a newer catalogue when a novel is opened) must not answer the newer caller.
    const uint64_t preparation = ++preparation_;
    // If preparation 1 is still out when 2 begins, the answer to 1 finds preparation_ at 2 and
    // returns, leaving damaged_ and the callback stored by 2 untouched.
    download_ =
        catalog_.downloadDependencies(key, guarded(lifetime_.watch(), [this, preparation](bool complete) {
                                          if (preparation != preparation_) return;
                                          damaged_ = !complete && download_ && download_->damaged();
                                          // The slot is emptied before the call, so a callback
                                          // that starts the next preparation or load can store its
                                          // own callback there without losing it.
                                          if (auto callback = std::exchange(loadResult, nullptr))
                                              callback(complete);
                                      }));
    routineHost.startRoutine(reportProgress(download_, std::move(progress)));
}

void ResourceManager::prepareListsOfNovels(BoolCallback result, Component& routineHost,
                                           ProgressCallback progress) {
    prepare(contentKey::novelCatalogue, std::move(result), routineHost, std::move(progress));
}

void ResourceManager::prepareForNovelEpisode(const std::string& novelName, const std::string& episodeName,
                                             BoolCallback result, Component& routineHost,
                                             ProgressCallback progress) {
    peoplesDic = {};
    invItems = {};
    loadedNovelName = novelName;
    // A flag left true from the previous episode would let finishIfAllLoaded answer before the new
    // episode's part had arrived.
    peoplesLoaded = itemsLoaded = audioLoaded = graphLoaded = localLoaded = false;
    currentTag = contentKey::episodeTag(novelName, episodeName);
    prepare(currentTag, std::move(result), routineHost, std::move(progress));
}

// The five loads may finish in any order. Each callback raises its flag even when its content is
// missing, since otherwise the caller would wait for ever, and the last one to arrive gives the
// answer.
void ResourceManager::loadResourcesForNovelEpisode(BoolCallback result) {
    loadResult = std::move(result);
    const Lifetime::Watch watch = lifetime_.watch();

    catalog_.loadAsset<DialogueGraph>(
        contentType::graph, currentTag,
        [this, watch](ContentCatalog::Handle handle, std::shared_ptr<DialogueGraph> graph) {
            if (!watch.alive()) return;
            graphLoaded = true;
            graphHandle_ = handle;
            // Each load walks its own copy: the cursor and the node index belong to this playing.
            curGraph = graph ? std::make_shared<DialogueGraph>(*graph) : nullptr;
            // The background has no flag among the five, so the episode's answer does not wait for
            // it.
            if (curGraph && openingBackground) preloadBackground(openingBackground(*curGraph));
            finishIfAllLoaded();
        });

    catalog_.loadAllWithLabel<Person>(
        contentType::person, currentTag,
        [this, watch](ContentCatalog::Handle handle,
                      std::optional<std::vector<std::shared_ptr<Person>>> persons) {
            if (!watch.alive()) return;
            persResult = handle;
            // The first person under an id stays: of two records with id 4, the second is only
            // logged.
            if (persons)
                for (const auto& person : *persons)
                    if (!peoplesDic.try_emplace(person->personId, person).second)
                        Log::info("Dublicate=" + std::to_string(person->personId));
            peoplesLoaded = true;
            // For id 1 the look-up gives person 1 or none. The static cast does no check of its
            // own, so it relies on isHeroPersonRecord having accepted the record first.
            std::shared_ptr<Person> heroine = getPersonForId(1);
            if (heroine && heroine->personId == 1 && isHeroPersonRecord(*heroine)) {
                currentHero = std::static_pointer_cast<HeroPerson>(heroine);
            } else {
                currentHero = nullptr;
                Log::error("the episode " + currentTag +
                           " has no heroine: person 1 is missing or not a heroine record");
            }
            finishIfAllLoaded();
        });

    catalog_.loadAllWithLabel<AudioClip>(
        contentType::sound, currentTag,
        [this, watch](ContentCatalog::Handle handle,
                      std::optional<std::vector<std::shared_ptr<AudioClip>>> clips) {
            if (!watch.alive()) return;
            audioRes = handle;
            if (clips && audioClipAdded)
                for (const auto& clip : *clips) audioClipAdded(clip->name(), clip);
            audioLoaded = true;
            finishIfAllLoaded();
        });

    catalog_.loadAllWithLabel<SpritedDecription>(
        contentType::item, currentTag,
        [this, watch](ContentCatalog::Handle handle,
                      std::optional<std::vector<std::shared_ptr<SpritedDecription>>> items) {
            if (!watch.alive()) return;
            itemsRes = handle;
            // Items whose Boolfield is false stay out of the look-up, and for a repeated id the
            // first one is kept.
            if (items)
                for (const auto& item : *items)
                    if (item->Boolfield()) invItems.try_emplace(item->Id(), item);
            itemsLoaded = true;
            finishIfAllLoaded();
        });

    catalog_.loadAsset<std::string>(
        contentType::text, currentTag,
        [this, watch](ContentCatalog::Handle handle, std::shared_ptr<std::string> text) {
            if (!watch.alive()) return;
            localLoaded = true;
            // A missing table does not fail the load, so curLocal can be null even after the
            // caller was told true.
            if (!text) {
                Log::info("loadedTextIsNull:");
                curLocal = nullptr;
            } else {
                curLocal = std::make_shared<EpisodeLocal>(*text);
                // The parsed table is all that is kept; the text itself can go.
                catalog_.release(handle);
            }
            finishIfAllLoaded();
        });
}

void ResourceManager::finishIfAllLoaded() {
    if (!(peoplesLoaded && itemsLoaded && audioLoaded && graphLoaded && localLoaded)) return;
    // Written before the callback runs, so that the callback can already ask contentDamaged.
    damaged_ = !curGraph;
    if (auto callback = std::exchange(loadResult, nullptr)) callback(curGraph != nullptr);
}

// With persons 1 and 4, id 7 gives person 1; with person 4 alone it gives none, so callers must
// allow for null.
std::shared_ptr<Person> ResourceManager::getPersonForId(int32_t id) const {
    auto found = peoplesDic.find(id);
    if (found != peoplesDic.end()) return found->second;
    auto heroine = peoplesDic.find(1);
    return heroine == peoplesDic.end() ? nullptr : heroine->second;
}

std::shared_ptr<SpritedDecription> ResourceManager::getItemDescriptioForId(const std::string& id) const {
    auto found = invItems.find(id);
    return found == invItems.end() ? nullptr : found->second;
}

void ResourceManager::getBackGroundForName(const std::string& name, PictureCallback callback) {
    // An empty name is answered at once and leaves the held background and a waiting callback as
    // they are.
    if (name.empty()) {
        callback(nullptr);
        return;
    }
    // The callback and its kind are stored before the load begins, so that the arrival finds them.
    spriteResult = std::move(callback);
    backgroundAnswers_ = true;
    holdBackground(contentKey::backgroundKey(loadedNovelName, contentKey::withoutPng(name)));
    // With the picture already held no load was started, so nothing will arrive later and the
    // answer has to be given here.
    if (!backgroundLoading_)
        if (auto pending = std::exchange(spriteResult, nullptr)) pending(lastLoadedSprite);
}

void ResourceManager::preloadBackground(const std::string& name) {
    if (!name.empty())
        holdBackground(contentKey::backgroundKey(loadedNovelName, contentKey::withoutPng(name)));
}

// A key already held or on its way needs nothing. Otherwise the old background is dropped first;
// if it was still loading there is no handle to release yet, and onPictureLoaded gives it back
// when it arrives.
void ResourceManager::holdBackground(const std::string& key) {
    if (key == cuurentBGLoaded) return;
    if (!cuurentBGLoaded.empty()) {
        release(backgroundHandle_);
        lastLoadedSprite = nullptr;
    }
    cuurentBGLoaded = key;
    // Raised before the load starts, because onPictureLoaded accepts a background only while this
    // is set.
    backgroundLoading_ = true;
    loadPicture(key, true);
}

void ResourceManager::getSpriteForName(const std::string& name, PictureCallback callback) {
    if (name.empty()) {
        callback(nullptr);
        return;
    }
    const std::string key = contentKey::withoutPng(name);
    // Backgrounds use the same callback slot, so a background request still waiting loses its
    // answer here, though its picture goes on loading into the held slot.
    spriteResult = std::move(callback);
    backgroundAnswers_ = false;
    Log::info("TrySpriteLoad:" + key);
    loadPicture(key, false);
}

void ResourceManager::loadPicture(const std::string& key, bool background) {
    catalog_.loadAsset<Sprite>(contentType::picture, key,
                               [this, watch = lifetime_.watch(), key,
                                background](ContentCatalog::Handle handle, std::shared_ptr<Sprite> picture) {
                                   if (watch.alive())
                                       onPictureLoaded(key, background, handle, std::move(picture));
                               });
}

void ResourceManager::onPictureLoaded(const std::string& key, bool background, ContentCatalog::Handle handle,
                                      std::shared_ptr<Sprite> picture) {
    // The key alone is not enough. If background A is replaced by B and then asked for again, two
    // loads of A may be out: the first to succeed is held and clears backgroundLoading_, and the
    // second is then given back.
    const bool held = background && key == cuurentBGLoaded && backgroundLoading_;
    if (background && !held) {
        // A background asked for before the episode was released, or replaced since, is not held, and
        // whoever waits now waits for another picture.
        catalog_.release(handle);
        return;
    }
    if (held) {
        backgroundLoading_ = false;
        // Asked for again later, a background that failed is tried again.
        if (!picture) cuurentBGLoaded = "";
    }
    // A background's arrival answers only a background's request, a picture's only a picture's.
    const bool answers = background == backgroundAnswers_;
    if (!picture) {
        Log::info("TrySpriteLoad:LoadFailed");
        if (answers)
            if (auto pending = std::exchange(spriteResult, nullptr)) pending(nullptr);
        return;
    }
    Log::info("!Loaded:" + picture->name());
    // The handle is kept beside the picture so that it can be released when the background is
    // replaced or the episode is cleared.
    if (held) {
        backgroundHandle_ = handle;
        lastLoadedSprite = picture;
    } else {
        // Any other picture is kept by its caller alone.
        catalog_.release(handle);
    }
    if (answers)
        if (auto pending = std::exchange(spriteResult, nullptr)) pending(std::move(picture));
}

// The field is reset as it is released, so a second call on the same field does nothing.
void ResourceManager::release(ContentCatalog::Handle& handle) {
    if (handle != ContentCatalog::noHandle) catalog_.release(std::exchange(handle, ContentCatalog::noHandle));
}

void ResourceManager::clearMemoryForEpisode() {
    if (!cuurentBGLoaded.empty()) {
        release(backgroundHandle_);
        lastLoadedSprite = nullptr;
        // With the key emptied, a background still loading no longer matches when it arrives, and
        // onPictureLoaded gives its handle back.
        cuurentBGLoaded = "";
        backgroundLoading_ = false;
    }
    currentHero = nullptr;
    release(graphHandle_);
    curGraph = nullptr;
    peoplesDic.clear();
    release(persResult);
    release(itemsRes);
    release(audioRes);
    // audioClipAdded handed out the clips themselves, so their receiver has to drop its own
    // references too.
    if (audioClipsCleared) audioClipsCleared();
    invItems.clear();
}

void ResourceManager::clearCache() {
    catalog_.clearCache();
}

} // namespace amorelle
