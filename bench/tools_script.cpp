// A generated novel of 10 episodes of 5,000 lines each, written as story scripts: compiling it (the build's
// share of the work) has a goal of at most 1 s, walking every way through it at most 5 s, each beside the
// floor of reading the same episodes as JSON.
//
// Each episode is written as an author would: runs of five lines, a choice every twenty runs (one option
// raises the heroine's trust, the choice's key remembers the mood), a branch on the mood after it, and
// at the end a keyed branch on the trust the novel has built up so far.
#include "ContentSources.h"
#include "StoryScript.h"
#include "StoryWalk.h"

#include "platform/FileIO.h"
#include "platform/Log.h"
#include "story/GraphJson.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int episodes = 10;
constexpr int linesPerEpisode = 5000;
constexpr int linesPerNode = 5;
constexpr int nodesPerChoice = 20;

std::string lineNode(int id, int out, const std::string& textKey) {
    std::string replicas;
    for (int i = 0; i < linesPerNode; ++i) {
        if (i > 0) replicas += ", ";
        replicas += "{\"replicaTex\": \"" + textKey + "_" + std::to_string(i) + "\"}";
    }
    return "{\"nodeId\": " + std::to_string(id) + ", \"outNodesids\": [" + std::to_string(out) +
           "], \"personId\": " + std::to_string(id % 3) + ", \"replicas\": [" + replicas + "]}";
}

struct GeneratedEpisode {
    std::string graph;
    std::string texts;
};

GeneratedEpisode generateEpisode() {
    std::string lines, choices, branches, texts;
    const int runs = linesPerEpisode / linesPerNode;
    int next = 0;
    auto text = [&](const std::string& key) {
        for (int i = 0; i < linesPerNode; ++i)
            texts += key + "_" + std::to_string(i) +
                     "\tРеплика для сцены, почти как настоящая.\tA line for the scene, "
                     "almost like a real one.\n";
    };
    for (int run = 0; run < runs; ++run) {
        const int id = next++;
        const bool choiceAfter = run % nodesPerChoice == nodesPerChoice - 1 && run + 1 < runs;
        if (!lines.empty()) lines += ",\n";
        const std::string key = std::string("t").append(std::to_string(id));
        lines += lineNode(id, id + 1, key);
        text(key);
        if (!choiceAfter) continue;
        // The choice, its two answers, and the branch on the mood that joins them again.
        const int choice = next++, warm = next++, cold = next++, branch = next++, glad = next++, sad = next++;
        if (!choices.empty()) choices += ",\n";
        choices +=
            "{\"nodeId\": " + std::to_string(choice) + ", \"outNodesids\": [" + std::to_string(warm) + ", " +
            std::to_string(cold) + "], \"key\": \"mood\", \"textInfo\": \"q\", \"caseVariants\": [" +
            "{\"text\": \"o1\", \"isReaction\": true, \"reactParName\": \"trust\", \"reactParDelta\": 1}, " +
            "{\"text\": \"o2\"}]}";
        lines += ",\n" + lineNode(warm, branch, "w") + ",\n" + lineNode(cold, branch, "c");
        if (!branches.empty()) branches += ",\n";
        branches += "{\"nodeId\": " + std::to_string(branch) + ", \"outNodesids\": [" + std::to_string(glad) +
                    ", " + std::to_string(sad) + "], \"key\": \"mood\"}";
        lines += ",\n" + lineNode(glad, next, "g") + ",\n" + lineNode(sad, next, "s");
    }
    // The last run leads on to the ending, which reads the trust that every episode so far has built.
    const int ending = next, high = next + 1, low = next + 2;
    branches += ",\n{\"nodeId\": " + std::to_string(ending) + ", \"outNodesids\": [" + std::to_string(low) +
                ", " + std::to_string(high) +
                "], \"key\": \"trust\", \"isKeyable\": true, \"outNodesKeys\": " +
                "[{\"key\": 20, \"cond\": \"less\"}, {\"key\": 19, \"cond\": \"larger\"}]}";
    lines += ",\n" + lineNode(high, -1, "h") + ",\n" + lineNode(low, -1, "l");
    for (const char* key : {"w", "c", "g", "s", "h", "l"}) text(key);
    texts += "q\tЧто ответить?\tWhat to say?\no1\tТепло\tWarmly\no2\tХолодно\tColdly\n";
    return {"{\"startIndex\": 0,\n\"dialogNodes\": [" + lines + "],\n\"caseNodes\": [" + choices +
                "],\n\"conditionNodes\": [" + branches + "]}\n",
            texts};
}

fs::path writeNovel() {
    fs::path root = fs::temp_directory_path() / ("amorelle-bench-walk-" + std::to_string(::getpid()));
    const GeneratedEpisode episode = generateEpisode();
    for (int number = 1; number <= episodes; ++number) {
        const fs::path folder = root / "n1" / ("ep" + std::to_string(number));
        fs::create_directories(folder);
        (void)amorelle::writeFileAtomically(folder / "graph.json", episode.graph);
        (void)amorelle::writeFileAtomically(folder / "text.tsv", episode.texts);
        // The same episode as a script, beside it in a novel of its own.
        const fs::path scripted = root / "scripts" / "n1" / ("ep" + std::to_string(number));
        fs::create_directories(scripted);
        amorelle::DialogueGraph graph = amorelle::parseGraphJson(episode.graph, "generated").value();
        const auto written =
            amorelle::tool::writeStoryScript(graph, amorelle::parseTextTable(episode.texts), {});
        (void)amorelle::writeFileAtomically(scripted / amorelle::tool::storyScriptName, written.script);
        (void)amorelle::writeFileAtomically(scripted / amorelle::tool::storyLockName, written.lock);
    }
    return root;
}

struct Novel {
    fs::path root = writeNovel();
    ~Novel() { fs::remove_all(root); }
};

Novel& novel() {
    static Novel generated;
    return generated;
}

// The floor: reading the ten graphs and tables, which any walk must do.
void BM_ReadGeneratedNovel(benchmark::State& state) {
    amorelle::Log::setEchoToStderr(false);
    for (auto _ : state)
        for (int number = 1; number <= episodes; ++number) {
            const fs::path folder = novel().root / "n1" / ("ep" + std::to_string(number));
            auto graph = amorelle::loadGraphJson(folder / "graph.json");
            auto texts = amorelle::parseTextTable(amorelle::readWholeFile(folder / "text.tsv").value());
            benchmark::DoNotOptimize(graph);
            benchmark::DoNotOptimize(texts);
        }
}
BENCHMARK(BM_ReadGeneratedNovel)->Unit(benchmark::kMillisecond);

// The build's share of a scripted novel: every script compiled to its graph and table.
void BM_CompileGeneratedScripts(benchmark::State& state) {
    amorelle::Log::setEchoToStderr(false);
    for (auto _ : state) {
        std::vector<amorelle::tool::Finding> findings;
        const auto sources = amorelle::tool::scanSources(novel().root / "scripts", findings);
        if (sources.novels.size() != 1 || sources.novels[0].episodes.size() != episodes ||
            !sources.novels[0].episodes[0].graph) {
            state.SkipWithError("the generated scripts did not compile");
            return;
        }
        benchmark::DoNotOptimize(sources);
    }
}
BENCHMARK(BM_CompileGeneratedScripts)->Unit(benchmark::kMillisecond);

void BM_WalkGeneratedNovel(benchmark::State& state) {
    amorelle::Log::setEchoToStderr(false);
    size_t states = 0;
    for (auto _ : state) {
        std::vector<amorelle::tool::Finding> findings;
        const auto walks = amorelle::tool::walkSources(novel().root / "scripts", "", 0, findings);
        if (!findings.empty() || walks.size() != 1 || walks[0].episodes.size() != episodes) {
            state.SkipWithError("the generated novel did not walk");
            return;
        }
        states = 0;
        for (const auto& episode : walks[0].episodes) {
            states += episode.states;
            if (episode.hasDeadEnd() || episode.stoppedAtLimit || !episode.unreached.empty()) {
                static std::string report;
                report = "the generated novel was not walked whole: " + amorelle::tool::describeWalk(walks);
                state.SkipWithError(report.c_str());
                return;
            }
        }
    }
    state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(BM_WalkGeneratedNovel)->Unit(benchmark::kMillisecond);

} // namespace
