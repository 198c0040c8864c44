// Loading an episode that is already in the download cache, from prepareForNovelEpisode to the load's
// result (graph, texts, persons with every picture, items, sounds), while the frame loop runs as the
// game's does. Two episodes: the demo novel's n1 episode 1 as the content tool builds it, and a
// generated one of 5,000 lines and 60 person pictures of 600 x 1300 whose faces cover a small part of
// their canvas (built through the same picture preparation).
// Goals: at most 50 ms to the result and no frame over 16 ms during the load. The floor, timed in the
// same run, is reading every file the episode needs from the cache, which any load must do.
// The player's whole way is timed too, on the demo episode: from opening the built content as the
// preview command does (catalogue, the run's services, the episode found in the warm cache, loaded, the
// story scene built, every frame drawn at the window's size) to the first frame that shows the first
// line in its bubble over the background, against the same floor. Each such start is a fresh run of
// this program, as a player's start is.
#include "DemoContent.h"
#include "PicturePreparation.h"
#include "content/ContentTypes.h"
#include "content/ResourceManager.h"
#include "platform/Canvas.h"
#include "platform/CatalogIndex.h"
#include "platform/DataDirectory.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/Font.h"
#include "platform/GameWindow.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/SoftwareRenderer.h"
#include "platform/Sha256.h"
#include "platform/Image.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "scenes/Novel.h"
#include "story/NovelSceneController.h"
#include "story/TextDisplay.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <optional>
#include <fcntl.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace amorelle;

// A person's layer as artists draw them: a 600 x 1300 canvas, empty but for a face-sized patch of
// noisy pixels (about 3 % of the canvas), shipped as the content tool prepares it.
std::string personLayer(int seed) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1300, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, 0);
    auto* pixels = static_cast<uint32_t*>(surface->pixels);
    for (int y = 150; y < 300; ++y)
        for (int x = 200; x < 350; ++x)
            pixels[y * 600 + x] =
                static_cast<uint32_t>((y * 600 + x) * 2654435761u + static_cast<uint32_t>(seed) * 40503u) |
                0xFF000000u;
    std::vector<char> buffer(8 << 20);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    IMG_SavePNG_RW(surface, out, 0);
    const auto size = static_cast<size_t>(SDL_RWtell(out));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    Result<std::string> prepared = tool::preparePicture(std::string_view(buffer.data(), size), "layer");
    if (!prepared) throw std::runtime_error(prepared.error());
    return *prepared;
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

fs::path benchFolder(const std::string& name) {
    return fs::temp_directory_path() / ("amorelle-bench-" + name + "-" + std::to_string(::getpid()));
}

class GeneratedEpisode {
public:
    GeneratedEpisode() : root_(benchFolder("generated")) {
        fs::create_directories(root_ / "built");
        const std::vector<std::string> tag{"n1_ep1"};
        add("graph", "n1_ep1", graphOfNodes(2500), tag, {});
        add("text", "n1_ep1", tableOfLines(5000), tag, {});
        for (int person = 0; person < 6; ++person) {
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
                files.push_back(file(personLayer(person * 10 + picture)));
                document["pictures"][name] = files.back();
                if (picture > 0) document["emotions"].push_back(name);
            }
            add("person", "n1_person_" + std::to_string(person), document.dump(), tag, files);
        }
        if (!writeFileAtomically(root_ / "built" / "catalog.json", writeCatalogIndex(index_)))
            throw std::runtime_error("cannot write the bench catalogue");
    }
    ~GeneratedEpisode() { fs::remove_all(root_); }

    fs::path built() const { return root_ / "built"; }
    fs::path cache() const { return root_ / "cache"; }

private:
    std::string file(const std::string& bytes) {
        std::string hash = sha256Hex(bytes);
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

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

template <typename Episode> void prepareAndLoadCachedEpisode(benchmark::State& state) {
    Log::setEchoToStderr(false);
    Episode episode;
    Engine engine;
    // Frames run as the window's do: they never wait for the loading threads.
    engine.setWorkWaitLimit(std::chrono::milliseconds(0));
    Host& host = engine.createObject("manager").addComponent<Host>();
    ContentCatalog catalog(engine.mainThread(), episode.built().string(), episode.cache());
    registerContentTypes(catalog);
    ResourceManager resources(catalog);

    bench::TimedFrames frames(engine);
    auto prepareAndLoad = [&] {
        bool prepared = false, preparedOk = false, loaded = false, loadedOk = false;
        resources.prepareForNovelEpisode(
            "n1", "ep1", [&](bool ok) { prepared = true, preparedOk = ok; }, host, nullptr);
        frames.runUntil(prepared);
        resources.loadResourcesForNovelEpisode([&](bool ok) { loaded = true, loadedOk = ok; });
        frames.runUntil(loaded);
        return preparedOk && loadedOk && resources.currentHero && resources.curGraph;
    };
    // The first round fills the cache; every measured one then finds the episode there.
    if (!prepareAndLoad()) {
        state.SkipWithError("the episode did not load");
        return;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(episode.cache()))
        if (entry.is_regular_file()) files.push_back(entry.path());

    std::vector<double> loads, floors;
    frames.longestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resources.clearMemoryForEpisode();
        engine.runFrame();
        state.ResumeTiming();
        const auto start = Clock::now();
        if (!prepareAndLoad()) {
            state.SkipWithError("the episode did not load");
            return;
        }
        const auto loadedAt = Clock::now();
        size_t bytes = 0;
        for (const fs::path& file : files) bytes += readWholeFile(file).value().size();
        benchmark::DoNotOptimize(bytes);
        loads.push_back(millis(loadedAt - start));
        floors.push_back(millis(Clock::now() - loadedAt));
    }
    std::sort(loads.begin(), loads.end());
    std::sort(floors.begin(), floors.end());
    state.counters["load_median_ms"] = loads[loads.size() / 2];
    state.counters["floor_median_ms"] = floors[floors.size() / 2];
    state.counters["load_to_floor"] = loads[loads.size() / 2] / floors[floors.size() / 2];
    state.counters["longest_frame_ms"] = frames.longestMs;
}

void BM_DemoEpisodeOne(benchmark::State& state) {
    prepareAndLoadCachedEpisode<bench::DemoEpisode>(state);
}
void BM_GeneratedEpisode(benchmark::State& state) {
    prepareAndLoadCachedEpisode<GeneratedEpisode>(state);
}
bool drawnWithPixels(const Sprite* sprite) {
    return sprite && sprite->texture()->surface();
}

// The frame just drawn shows the first line: the bubble holds its text, and the bubble's and the
// background's pixels were there to draw (pictures decoded on workers arrive a frame or so after they
// are wanted, and a frame without them is not the line on screen).
bool firstLineShown(Engine& engine) {
    GameObject* story = engine.scenes().activeScene().find("Story");
    auto* controller = story ? story->getComponent<NovelSceneController>() : nullptr;
    const TextDisplay* display = controller ? controller->textDisplay : nullptr;
    const Text* text = display ? display->text : nullptr;
    return text && text->isActiveAndEnabled() && !text->text().empty() && display->bubleImage &&
           drawnWithPixels(display->bubleImage->sprite.get()) && controller->bgSprite &&
           drawnWithPixels(controller->bgSprite->sprite.get());
}

// One start of the preview up to the first line, in this process: whether the line showed, the time
// it took and the longest frame on the way.
std::array<double, 3> startToTheFirstLine(const fs::path& built) {
    Log::setEchoToStderr(false);
    const auto start = Clock::now();
    // The game's start reads its fonts before the first frame, and stops when they are missing.
    if (!Font::checkInstalled()) return {0, 0, 0};
    Engine engine;
    // Gone before the engine, as in the game: its threads hand their work to the engine's queue.
    std::unique_ptr<ContentCatalog> catalog;
    engine.setWorkWaitLimit(std::chrono::milliseconds(0));
    // Every frame is drawn, as the window's are, at the window's size at start.
    SoftwareRenderer renderer(GameWindow::startWidth, GameWindow::startHeight);
    engine.setRenderer(&renderer);
    bool failed = false;
    auto opened = openPreview(engine, "n1", PreviewTarget{}, built.string(),
                              [&failed](const std::string&) { failed = true; });
    if (!opened) return {0, 0, 0};
    catalog = std::move(*opened);
    bench::TimedFrames frames(engine);
    frames.runUntil([&] { return failed || firstLineShown(engine); });
    const bool shown = !failed && firstLineShown(engine);
    return {shown ? 1.0 : 0.0, millis(Clock::now() - start), frames.longestMs};
}

// The child's side of a start: `content_episode_load --start BUILT DATA FD` writes its answer to FD.
constexpr std::string_view childStart = "--start";

int startAsTheChild(char** argv) {
    DataDirectory::setPath(argv[3]);
    const std::array<double, 3> answer = startToTheFirstLine(argv[2]);
    const int channel = std::atoi(argv[4]);
    const bool written = ::write(channel, answer.data(), sizeof answer) == sizeof answer;
    return written ? 0 : 1;
}

// Each start is a program of its own, as the game's is: a forked copy of this process would inherit
// the heap the other benchmarks left (every page it writes to then copied on its first write), and
// the run's services are made once a process. The child hands back the time and the longest frame.
std::optional<std::array<double, 2>> startInAProgram(const fs::path& built, const fs::path& data) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Only the end the child writes to stays open through exec.
        const int out = ::dup(channel[1]);
        const std::string fd = std::to_string(out);
        ::execl("/proc/self/exe", "content_episode_load", std::string(childStart).c_str(), built.c_str(),
                data.c_str(), fd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(channel[1]);
    std::array<double, 3> answer{};
    const bool read = child > 0 && ::read(channel[0], answer.data(), sizeof answer) == sizeof answer;
    ::close(channel[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    if (!read || answer[0] != 1.0) return std::nullopt;
    return std::array<double, 2>{answer[1], answer[2]};
}

void BM_DemoEpisodeOneToTheFirstLineOnScreen(benchmark::State& state) {
    Log::setEchoToStderr(false);
    bench::DemoEpisode episode;
    const fs::path data = benchFolder("data");
    DataDirectory::setPath(data);
    // The first start fills the download cache; every measured one finds the episode there.
    if (!startInAProgram(episode.built(), data)) {
        state.SkipWithError("the first line never showed");
        return;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(ContentCatalog::defaultCacheFolder()))
        if (entry.is_regular_file()) files.push_back(entry.path());

    std::vector<double> starts, floors;
    double longestOfAll = 0;
    for (auto _ : state) {
        const std::optional<std::array<double, 2>> started = startInAProgram(episode.built(), data);
        if (!started) {
            state.SkipWithError("the first line never showed");
            return;
        }
        const auto floorStart = Clock::now();
        size_t bytes = 0;
        for (const fs::path& file : files) bytes += readWholeFile(file).value().size();
        benchmark::DoNotOptimize(bytes);
        starts.push_back((*started)[0]);
        floors.push_back(millis(Clock::now() - floorStart));
        longestOfAll = std::max(longestOfAll, (*started)[1]);
    }
    std::sort(starts.begin(), starts.end());
    std::sort(floors.begin(), floors.end());
    state.counters["first_line_median_ms"] = starts[starts.size() / 2];
    state.counters["goal_ms"] = 50;
    state.counters["floor_median_ms"] = floors[floors.size() / 2];
    state.counters["first_line_to_floor"] = starts[starts.size() / 2] / floors[floors.size() / 2];
    state.counters["longest_frame_ms"] = longestOfAll;
    state.counters["frame_goal_ms"] = 16;
    fs::remove_all(data);
}

BENCHMARK(BM_DemoEpisodeOne)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GeneratedEpisode)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DemoEpisodeOneToTheFirstLineOnScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// Google Benchmark's main, but a start of the first-line benchmark runs here on its own.
int main(int argc, char** argv) {
    if (argc == 5 && argv[1] == childStart) return startAsTheChild(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
