#include "content/ContentTypes.h"

#include "content/ContentDocuments.h"

#include "story/GraphJson.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

namespace amorelle {
namespace {

// Pictures named in a shipped document come from the catalogue's files, checked like any other. A
// document names many (a heroine's whole wardrobe): those wanted at once are decoded side by side on
// threads of their own, the rest when they are first wanted. A first reading only collects the
// references, the second hands out the pictures.
template <typename Read, typename Later>
auto withShippedPictures(const ContentCatalog::AssetData& data, const Read& read, const Later& decodedLater)
    -> decltype(read(PictureResolver{})) {
    std::vector<std::string> files;
    std::vector<bool> atOnce;
    auto collected = read([&](const PictureReference& reference) -> Result<std::shared_ptr<Sprite>> {
        if (reference.file.empty()) return std::shared_ptr<Sprite>();
        const auto found = std::find(files.begin(), files.end(), reference.file);
        const size_t at = static_cast<size_t>(found - files.begin());
        if (found == files.end()) {
            files.push_back(reference.file);
            atOnce.push_back(false);
        }
        if (!decodedLater(reference)) atOnce[at] = true;
        return std::shared_ptr<Sprite>();
    });
    if (!collected) return collected;

    std::vector<std::optional<Result<std::shared_ptr<Texture>>>> decoded(files.size());
    auto decodeEvery = [&](size_t first, size_t step) {
        for (size_t i = first; i < files.size(); i += step) {
            Result<std::string> bytes = data.readFile(files[i]);
            if (!bytes)
                decoded[i] = Result<std::shared_ptr<Texture>>(Error{bytes.error()});
            else if (atOnce[i])
                decoded[i] = Texture::decode(*bytes, files[i]);
            else
                decoded[i] = Texture::decodeWhenWanted(std::move(*bytes), files[i], data.pictures);
        }
    };
    const size_t threads = std::min<size_t>(files.size(), 4);
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(decodeEvery, t, threads);
    decodeEvery(0, std::max<size_t>(threads, 1));
    for (std::thread& helper : helpers) helper.join();

    return read([&](const PictureReference& reference) -> Result<std::shared_ptr<Sprite>> {
        if (reference.file.empty()) return Error{"picture '" + reference.path + "' was not shipped"};
        const size_t at =
            static_cast<size_t>(std::find(files.begin(), files.end(), reference.file) - files.begin());
        const Result<std::shared_ptr<Texture>>& texture = *decoded.at(at);
        if (!texture) return Error{texture.error()};
        const Rect whole{0, 0, static_cast<float>((*texture)->width()),
                         static_cast<float>((*texture)->height())};
        return std::make_shared<Sprite>(*texture, whole, reference.pivot, reference.pixelsPerUnit,
                                        reference.path);
    });
}

// An episode's pictures (figures, faces, the heroine's wardrobe, items) wait until the story wants
// them, a few lines ahead of where they show, or until they are first drawn: most of them never show
// in one playing, and the load hands the episode over without decoding any.
bool always(const PictureReference&) {
    return true;
}

// The catalogue's pictures are all on the menu's first screen.
bool never(const PictureReference&) {
    return false;
}

} // namespace

void registerContentTypes(ContentCatalog& catalog) {
    catalog.registerType<DialogueGraph>(contentType::graph, [](const ContentCatalog::AssetData& data) {
        Result<DialogueGraph> graph = parseGraphJson(data.bytes, data.asset.name);
        if (!graph) return Result<std::shared_ptr<DialogueGraph>>(Error{graph.error()});
        return Result<std::shared_ptr<DialogueGraph>>(std::make_shared<DialogueGraph>(std::move(*graph)));
    });
    catalog.registerType<Person>(contentType::person, [](const ContentCatalog::AssetData& data) {
        return withShippedPictures(
            data,
            [&](const PictureResolver& pictures) {
                return readPersonDocument(data.bytes, data.asset.name, pictures);
            },
            always);
    });
    catalog.registerType<SpritedDecription>(contentType::item, [](const ContentCatalog::AssetData& data) {
        return withShippedPictures(
            data, [&](const PictureResolver& pictures) { return readItemDocument(data.bytes, pictures); },
            always);
    });
    catalog.registerType<AllListsNovelInfo>(
        contentType::catalogue, [](const ContentCatalog::AssetData& data) {
            return withShippedPictures(
                data,
                [&](const PictureResolver& pictures) { return readCatalogueDocument(data.bytes, pictures); },
                never);
        });
}

} // namespace amorelle
