// Preparing and loading an episode that is already in the download cache: a graph of 2,000 nodes,
// a 5,000-line text table and 20 pictures of 256 x 256 (two persons' figures and faces). The goal is
// at most 50 ms from prepareForNovelEpisode to the load's result.
#include "content/ContentTypes.h"
#include "content/ResourceManager.h"
#include "platform/CatalogIndex.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Sha256.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace amorelle;

std::string pngPicture(int seed) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
    auto* pixels = static_cast<uint32_t*>(surface->pixels);
    for (int i = 0; i < 256 * 256; ++i)
        pixels[i] =
            static_cast<uint32_t>(i * 2654435761u + static_cast<uint32_t>(seed) * 40503u) | 0xFF000000u;
    std::vector<char> buffer(1 << 20);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    IMG_SavePNG_RW(surface, out, 0);
    const auto size = static_cast<size_t>(SDL_RWtell(out));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return std::string(buffer.data(), size);
}

std::string graphOfNodes(int count) {
    nlohmann::json lines = nlohmann::json::array();
    for (int id = 0; id < count; ++id) {
        nlohmann::json replicas = nlohmann::json::array();
        for (int r = 0; r < 2; ++r)
            replicas.push_back(
                {{"replicaTex", "line_" + std::to_string((id * 2 + r) % 5000)}, {"emotion", "Happy"}});
        lines.push_back({{"nodeId", id},
                         {"outNodesids", {id + 1 < count ? id + 1 : -1}},
                         {"personId", 1 + id % 2},
                         {"replicas", replicas}});
    }
    return nlohmann::json{{"startIndex", 0}, {"dialogNodes", lines}}.dump();
}

std::string tableOfLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line_" + std::to_string(i) + "\tРеплика " + std::to_string(i) + "\tLine " +
                std::to_string(i) + "\n";
    return text;
}

class EpisodeOnDisc {
public:
    EpisodeOnDisc() : root_(fs::temp_directory_path() / ("amorelle-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(root_ / "built");
        const std::vector<std::string> tag{"n1_ep1"};
        add("graph", "n1_ep1", graphOfNodes(2000), tag, {});
        add("text", "n1_ep1", tableOfLines(5000), tag, {});
        for (int person = 0; person < 2; ++person) {
            nlohmann::json document{{"personId", person + 1},
                                    {"ru_name", "Имя"},
                                    {"eng_name", "Name"},
                                    {"sprite", "figure.png"},
                                    {"emotions", nlohmann::json::array()}};
            if (person == 0) document["heroine"] = true;
            std::vector<std::string> files;
            for (int picture = 0; picture < 10; ++picture) {
                const std::string name =
                    picture == 0 ? "figure.png" : "face" + std::to_string(picture) + ".png";
                files.push_back(file(pngPicture(person * 10 + picture)));
                document["pictures"][name] = files.back();
                if (picture > 0) document["emotions"].push_back(name);
            }
            add("person", "n1_person_" + std::to_string(person), document.dump(), tag, files);
        }
        if (!writeFileAtomically(root_ / "built" / "catalog.json", writeCatalogIndex(index_)))
            throw std::runtime_error("cannot write the bench catalogue");
    }
    ~EpisodeOnDisc() { fs::remove_all(root_); }

    fs::path built() const { return root_ / "built"; }
    fs::path cache() const { return root_ / "cache"; }

private:
    std::string file(const std::string& bytes) {
        const std::string hash = sha256Hex(bytes);
        index_.files[hash] = bytes.size();
        (void)writeFileAtomically(root_ / "built" / hash, bytes);
        return hash;
    }
    void add(const std::string& type, const std::string& key, const std::string& bytes,
             const std::vector<std::string>& labels, std::vector<std::string> files) {
        const std::string hash = file(bytes);
        index_.assets.push_back({key, type, key, labels, hash, bytes.size()});
        files.push_back(hash);
        for (const std::string& label : labels)
            for (const std::string& needed : files) index_.dependencies[label].push_back(needed);
        index_.dependencies[key] = files;
    }

    fs::path root_;
    CatalogIndex index_;
};

class Host : public Component {};

void BM_PrepareAndLoadCachedEpisode(benchmark::State& state) {
    Log::setEchoToStderr(false);
    EpisodeOnDisc episode;
    Engine engine;
    Host& host = engine.createObject("manager").addComponent<Host>();
    ContentCatalog catalog(engine.mainThread(), episode.built().string(), episode.cache());
    registerContentTypes(catalog);
    ResourceManager resources(catalog);

    auto prepareAndLoad = [&] {
        bool prepared = false;
        bool loaded = false;
        resources.prepareForNovelEpisode(
            "n1", "ep1", [&](bool ok) { prepared = ok; }, host, nullptr);
        engine.runUntil([&] { return prepared; }, 10);
        resources.loadResourcesForNovelEpisode([&](bool ok) { loaded = ok; });
        engine.runUntil([&] { return loaded; }, 10);
        return prepared && loaded && resources.currentHero && resources.curGraph;
    };
    // The first round fills the cache; every measured one then finds the episode there.
    if (!prepareAndLoad()) {
        state.SkipWithError("the episode did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        resources.clearMemoryForEpisode();
        state.ResumeTiming();
        if (!prepareAndLoad()) {
            state.SkipWithError("the episode did not load");
            return;
        }
    }
}
BENCHMARK(BM_PrepareAndLoadCachedEpisode)->Unit(benchmark::kMillisecond);

} // namespace
