#include "ContentCheck.h"

#include "ActionParameters.h"

#include "content/ContentDocuments.h"
#include "content/ContentKeys.h"
#include "content/HeroPerson.h"

#include "platform/FileIO.h"
#include "platform/TextTable.h"
#include "story/GraphJson.h"

#include <algorithm>
#include <deque>
#include <set>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

std::string nodeAt(int32_t id) {
    return "node " + std::to_string(id);
}

std::string columnName(size_t index) {
    if (index == 0) return "Russian";
    if (index == 1) return "English";
    return "text column " + std::to_string(index + 1);
}

class Checker {
public:
    explicit Checker(ContentCheck& result, const ContentSources& sources)
        : result_(result), sources_(sources) {}

    void report(const std::string& file, const std::string& where, const std::string& message) {
        result_.findings.push_back({file, where, message});
    }

    // Checks that every picture a document names is there, and notes them for the build.
    PictureResolver picturesOf(const SourceFile& document, std::map<std::string, SourceFile>& found) {
        return
            [this, &document, &found](const PictureReference& reference) -> Result<std::shared_ptr<Sprite>> {
                if (std::optional<SourceFile> file = resolveWithin(sources_.root, document, reference.path))
                    found.emplace(reference.path, *file);
                else
                    report(document.relative, reference.where,
                           "the picture '" + reference.path + "' does not exist in the story sources");
                return std::shared_ptr<Sprite>();
            };
    }

    std::optional<std::string> read(const SourceFile& file) {
        Result<std::string> text = readSource(file);
        if (!text) {
            report(file.relative, "", "cannot be read: " + text.error());
            return std::nullopt;
        }
        return std::move(*text);
    }

    void checkCatalogue(const std::optional<TextTable>& descriptions) {
        if (!sources_.catalogue) {
            report("catalogue.json", "", "the novel catalogue is missing");
            return;
        }
        PlannedAsset asset{*sources_.catalogue,
                           contentType::catalogue,
                           contentKey::novelCatalogue,
                           contentKey::novelCatalogue,
                           {},
                           {}};
        std::optional<std::string> text = read(asset.file);
        if (!text) return;
        Result<std::shared_ptr<AllListsNovelInfo>> catalogue =
            readCatalogueDocument(*text, picturesOf(sources_.catalogue.value(), asset.pictures));
        if (!catalogue) {
            report(asset.file.relative, "", catalogue.error());
            return;
        }
        const size_t columns = descriptions ? columnsOf(*descriptions) : 0;
        for (const SpritedDescriptionList& list : (*catalogue)->AllListsNovels()) {
            for (const auto& novel : list.InfoList()) {
                const std::string where = "novel " + novel->Id();
                const bool hasFolder =
                    std::any_of(sources_.novels.begin(), sources_.novels.end(),
                                [&](const NovelSources& n) { return n.name == "n" + novel->Id(); });
                if (!hasFolder) report(asset.file.relative, where, "the novel has no folder n" + novel->Id());
                if (descriptions)
                    for (const std::string& key : {novel->Title(), novel->Description()})
                        checkTextKey(*descriptions, columns, key, "novel text", asset.file.relative, where,
                                     sources_.novelDescriptions->relative);
            }
        }
        result_.assets.push_back(std::move(asset));
    }

    std::optional<TextTable> checkDescriptions() {
        if (!sources_.novelDescriptions) {
            report("loc_nov_desc.tsv", "", "the novel description table is missing");
            return std::nullopt;
        }
        std::optional<std::string> text = read(*sources_.novelDescriptions);
        if (!text) return std::nullopt;
        result_.assets.push_back({*sources_.novelDescriptions,
                                  contentType::text,
                                  contentKey::novelDescriptions,
                                  contentKey::novelDescriptions,
                                  {},
                                  {}});
        return parseTextTable(*text);
    }

    void checkPictures() {
        for (const auto& [stem, file] : sources_.pictures)
            result_.assets.push_back({file, contentType::picture, stem, stem, {}, {}});
    }

    void checkNovel(const NovelSources& novel) {
        std::vector<std::string> tags;
        for (const EpisodeSources& episode : novel.episodes) tags.push_back(episode.tag);
        for (const auto& [stem, file] : novel.backgrounds)
            result_.assets.push_back(
                {file, contentType::picture, contentKey::backgroundKey(novel.name, stem), stem, {}, {}});

        // What the whole novel shares is read once and labelled with every episode's tag.
        const auto sharedPersons = readPersons(novel.persons, novel.name, tags);
        const auto sharedItems = readItems(novel.items, novel.name, tags);
        planSounds(novel.sounds, novel.name, tags);
        for (const EpisodeSources& episode : novel.episodes) {
            auto persons = sharedPersons;
            auto own = readPersons(episode.persons, episode.tag, {episode.tag});
            persons.insert(persons.end(), own.begin(), own.end());
            auto items = sharedItems;
            auto ownItems = readItems(episode.items, episode.tag, {episode.tag});
            items.insert(items.end(), ownItems.begin(), ownItems.end());
            planSounds(episode.sounds, episode.tag, {episode.tag});
            std::set<std::string> sounds;
            for (const auto* list : {&novel.sounds, &episode.sounds})
                for (const SourceFile& file : *list) sounds.insert(file.stem);
            checkEpisode(novel, episode, persons, items, sounds);
        }
    }

private:
    struct ReadPerson {
        SourceFile file;
        std::shared_ptr<Person> person;
    };
    struct ReadItem {
        SourceFile file;
        std::shared_ptr<SpritedDecription> item;
    };

    static size_t columnsOf(const TextTable& table) {
        size_t columns = 1;
        for (const auto& [key, texts] : table) columns = std::max(columns, texts.size());
        return columns;
    }

    void checkTextKey(const TextTable& table, size_t columns, const std::string& key, const std::string& kind,
                      const std::string& file, const std::string& where, const std::string& tableFile) {
        if (!reportedKeys_.insert(tableFile + '\n' + key).second) return;
        auto found = table.find(key);
        if (found == table.end()) {
            report(file, where, "the " + kind + " key '" + key + "' is not in " + tableFile);
            return;
        }
        for (size_t column = found->second.size(); column < columns; ++column)
            report(file, where,
                   "the " + kind + " key '" + key + "' has no " + columnName(column) + " text in " +
                       tableFile);
    }

    std::vector<ReadPerson> readPersons(const std::vector<SourceFile>& files, const std::string& owner,
                                        const std::vector<std::string>& labels) {
        std::vector<ReadPerson> persons;
        for (const SourceFile& file : files) {
            PlannedAsset asset{file, contentType::person, owner + "_person_" + file.stem, file.stem, labels,
                               {}};
            std::optional<std::string> text = read(file);
            if (!text) continue;
            Result<std::shared_ptr<Person>> person =
                readPersonDocument(*text, file.stem, picturesOf(file, asset.pictures));
            if (!person) {
                report(file.relative, "", person.error());
                continue;
            }
            persons.push_back({file, *person});
            result_.assets.push_back(std::move(asset));
        }
        return persons;
    }

    std::vector<ReadItem> readItems(const std::vector<SourceFile>& files, const std::string& owner,
                                    const std::vector<std::string>& labels) {
        std::vector<ReadItem> items;
        for (const SourceFile& file : files) {
            PlannedAsset asset{file, contentType::item, owner + "_item_" + file.stem, file.stem, labels, {}};
            std::optional<std::string> text = read(file);
            if (!text) continue;
            Result<std::shared_ptr<SpritedDecription>> item =
                readItemDocument(*text, picturesOf(file, asset.pictures));
            if (!item) {
                report(file.relative, "", item.error());
                continue;
            }
            items.push_back({file, *item});
            result_.assets.push_back(std::move(asset));
        }
        return items;
    }

    void planSounds(const std::vector<SourceFile>& files, const std::string& owner,
                    const std::vector<std::string>& labels) {
        for (const SourceFile& file : files)
            result_.assets.push_back(
                {file, contentType::sound, owner + "_sound_" + file.stem, file.stem, labels, {}});
    }

    void checkEpisode(const NovelSources& novel, const EpisodeSources& episode,
                      const std::vector<ReadPerson>& persons, const std::vector<ReadItem>& items,
                      const std::set<std::string>& sounds) {
        const std::string episodeFolder = novel.name + "/" + episode.name;
        std::map<int32_t, const ReadPerson*> byId;
        for (const ReadPerson& person : persons) {
            auto [entry, added] = byId.emplace(person.person->personId, &person);
            if (!added)
                report(person.file.relative, "personId",
                       "person " + std::to_string(person.person->personId) + " is also " +
                           entry->second->file.relative + "; the episode would only ever show the first");
        }
        auto heroine = byId.find(1);
        if (heroine == byId.end())
            report(episodeFolder, "", "the episode has no heroine (a person with personId 1)");
        else if (!isHeroPersonRecord(*heroine->second->person))
            report(heroine->second->file.relative, "heroine",
                   "person 1 is the heroine but is not a heroine record (\"heroine\": true)");

        std::set<std::string> storyItems;
        for (const ReadItem& item : items)
            if (item.item->Boolfield()) storyItems.insert(item.item->Id());

        std::optional<TextTable> table;
        if (!episode.text) {
            report(episodeFolder, "", "the episode has no text.tsv");
        } else if (std::optional<std::string> text = read(*episode.text)) {
            table = parseTextTable(*text);
            result_.assets.push_back(
                {*episode.text, contentType::text, episode.tag, episode.tag, {episode.tag}, {}});
        }

        if (!episode.graph) return;
        std::optional<std::string> graphText = read(*episode.graph);
        if (!graphText) return;
        Result<DialogueGraph> parsed = parseGraphJson(*graphText, episode.graph->relative);
        if (!parsed) {
            report(episode.graph->relative, "", parsed.error());
            return;
        }
        result_.assets.push_back(
            {*episode.graph, contentType::graph, episode.tag, episode.tag, {episode.tag}, {}});
        DialogueGraph& graph = *parsed;
        const std::string& file = episode.graph->relative;
        for (const std::string& problem : graph.findProblems()) report(file, "", problem);
        checkPaths(graph, file);

        const size_t columns = table ? columnsOf(*table) : 0;
        auto textKey = [&](const std::string& key, const char* kind, int32_t node) {
            if (table) checkTextKey(*table, columns, key, kind, file, nodeAt(node), episode.text->relative);
        };
        for (const DialogueInfo& node : graph.dialogNodes) {
            for (const DialogueReplica& replica : node.replicas)
                textKey(replica.replicaTex, "line", node.nodeId);
            if (node.personId >= 2 && !byId.contains(node.personId))
                report(file, nodeAt(node.nodeId),
                       "person " + std::to_string(node.personId) +
                           " speaks but is not among the episode's persons");
        }
        for (const DialogueCaseInfo& node : graph.caseNodes) {
            if (!node.textInfo.empty()) textKey(node.textInfo, "question", node.nodeId);
            for (const DialogueCaseVariant& option : node.caseVariants) {
                textKey(option.text, "option", node.nodeId);
                if (option.isReaction) textKey(option.reactParName, "reaction", node.nodeId);
            }
        }
        for (const DialogueActionInfo& node : graph.actionNodes) {
            if (std::optional<std::string> problem =
                    checkActionParameter(node.actionType, node.StringParametr)) {
                report(file, nodeAt(node.nodeId), "the action's parameter " + *problem);
                continue;
            }
            const ActionReference reference = referenceOf(node.actionType, node.StringParametr);
            switch (reference.kind) {
            case ActionReference::Kind::Background:
                if (!novel.backgrounds.contains(reference.name))
                    report(file, nodeAt(node.nodeId),
                           "the background '" + reference.name + "' is not in " + novel.name +
                               "/backgrounds");
                else
                    result_.alsoNeeds[episode.tag].push_back(
                        contentKey::backgroundKey(novel.name, reference.name));
                break;
            case ActionReference::Kind::Sound:
                if (!sounds.contains(reference.name))
                    report(file, nodeAt(node.nodeId),
                           "the sound '" + reference.name + "' is not among the episode's sounds");
                break;
            case ActionReference::Kind::Item:
                if (!storyItems.contains(reference.name))
                    report(file, nodeAt(node.nodeId),
                           "the item '" + reference.name + "' is not among the episode's story items");
                break;
            case ActionReference::Kind::None:
                break;
            }
        }
    }

    // The outs a node can really take: lines and actions always go on with their first out; a choice
    // with one per option (options past the outs take the last); a branch with any of them.
    static std::vector<int32_t> possibleOuts(const BaseNodeInfo& node) {
        const std::vector<int32_t>& outs = node.outNodesids;
        if (outs.empty()) return {};
        switch (node.kind()) {
        case NodeKind::Line:
        case NodeKind::Action:
            return {outs.front()};
        case NodeKind::Choice: {
            const size_t options = static_cast<const DialogueCaseInfo&>(node).caseVariants.size();
            std::vector<int32_t> taken;
            for (size_t i = 0; i < std::max<size_t>(options, 1); ++i)
                taken.push_back(outs[std::min(i, outs.size() - 1)]);
            return taken;
        }
        case NodeKind::Branch:
            return outs;
        }
        return outs;
    }

    void checkPaths(DialogueGraph& graph, const std::string& file) {
        if (!graph.findNode(graph.startIndex)) return;
        std::map<int32_t, std::vector<int32_t>> next;
        std::map<int32_t, std::vector<int32_t>> previous;
        std::set<int32_t> endings;
        std::vector<const BaseNodeInfo*> nodes;
        auto collect = [&](const auto& list) {
            for (const auto& node : list)
                if (graph.findNode(node.nodeId) == &node) nodes.push_back(&node);
        };
        collect(graph.dialogNodes);
        collect(graph.caseNodes);
        collect(graph.conditionNodes);
        collect(graph.actionNodes);
        for (const BaseNodeInfo* node : nodes) {
            const std::vector<int32_t> outs = possibleOuts(*node);
            // An out to a missing node was reported already; counting it as an end avoids a second report.
            if (outs.empty() || std::any_of(outs.begin(), outs.end(),
                                            [&](int32_t out) { return out < 0 || !graph.findNode(out); }))
                endings.insert(node->nodeId);
            for (int32_t out : outs)
                if (out >= 0 && graph.findNode(out)) {
                    next[node->nodeId].push_back(out);
                    previous[out].push_back(node->nodeId);
                }
        }

        std::set<int32_t> reached{graph.startIndex};
        std::deque<int32_t> queue{graph.startIndex};
        while (!queue.empty()) {
            const int32_t id = queue.front();
            queue.pop_front();
            for (int32_t out : next[id])
                if (reached.insert(out).second) queue.push_back(out);
        }
        std::set<int32_t> canEnd(endings);
        std::deque<int32_t> back(endings.begin(), endings.end());
        while (!back.empty()) {
            const int32_t id = back.front();
            back.pop_front();
            for (int32_t before : previous[id])
                if (canEnd.insert(before).second) back.push_back(before);
        }

        for (const BaseNodeInfo* node : nodes) {
            const int32_t id = node->nodeId;
            if (!reached.contains(id)) {
                report(file, nodeAt(id), "no path from the start node reaches this node");
                continue;
            }
            if (canEnd.contains(id)) continue;
            // Report a loop once, where the story walks into it.
            const bool entry = id == graph.startIndex ||
                               std::any_of(previous[id].begin(), previous[id].end(), [&](int32_t before) {
                                   return reached.contains(before) && canEnd.contains(before);
                               });
            if (entry)
                report(file, nodeAt(id),
                       "every path from this node goes round without ever ending the episode");
        }
    }

    ContentCheck& result_;
    const ContentSources& sources_;
    std::set<std::string> reportedKeys_;
};

} // namespace

ContentCheck checkContent(const fs::path& root) {
    ContentCheck result;
    const ContentSources sources = scanSources(root, result.findings);
    result.locks = sources.locks;
    if (!fs::is_directory(sources.root)) return result;
    Checker checker(result, sources);
    const std::optional<TextTable> descriptions = checker.checkDescriptions();
    checker.checkCatalogue(descriptions);
    checker.checkPictures();
    for (const NovelSources& novel : sources.novels) checker.checkNovel(novel);
    return result;
}

} // namespace amorelle::tool
