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
// document names many (a heroine's whole wardrobe), so they are decoded side by side on threads of
// their own: a first reading only collects the references, the second hands out the decoded pictures.
template <typename Read>
auto withShippedPictures(const ContentCatalog::AssetData& data, const Read& read)
    -> decltype(read(PictureResolver{})) {
    std::vector<std::string> files;
    auto collected = read([&files](const PictureReference& reference) -> Result<std::shared_ptr<Sprite>> {
        if (!reference.file.empty() && std::find(files.begin(), files.end(), reference.file) == files.end())
            files.push_back(reference.file);
        return std::shared_ptr<Sprite>();
    });
    if (!collected) return collected;

    std::vector<std::optional<Result<std::shared_ptr<Texture>>>> decoded(files.size());
    auto decodeEvery = [&](size_t first, size_t step) {
        for (size_t i = first; i < files.size(); i += step) {
            Result<std::string> bytes = data.readFile(files[i]);
            decoded[i] = bytes ? Texture::decode(*bytes, files[i])
                               : Result<std::shared_ptr<Texture>>(Error{bytes.error()});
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

} // namespace

void registerContentTypes(ContentCatalog& catalog) {
    catalog.registerType<DialogueGraph>(contentType::graph, [](const ContentCatalog::AssetData& data) {
        Result<DialogueGraph> graph = parseGraphJson(data.bytes, data.asset.name);
        if (!graph) return Result<std::shared_ptr<DialogueGraph>>(Error{graph.error()});
        return Result<std::shared_ptr<DialogueGraph>>(std::make_shared<DialogueGraph>(std::move(*graph)));
    });
    catalog.registerType<Person>(contentType::person, [](const ContentCatalog::AssetData& data) {
        return withShippedPictures(data, [&](const PictureResolver& pictures) {
            return readPersonDocument(data.bytes, data.asset.name, pictures);
        });
    });
    catalog.registerType<SpritedDecription>(contentType::item, [](const ContentCatalog::AssetData& data) {
        return withShippedPictures(
            data, [&](const PictureResolver& pictures) { return readItemDocument(data.bytes, pictures); });
    });
    catalog.registerType<AllListsNovelInfo>(
        contentType::catalogue, [](const ContentCatalog::AssetData& data) {
            return withShippedPictures(data, [&](const PictureResolver& pictures) {
                return readCatalogueDocument(data.bytes, pictures);
            });
        });
}

} // namespace amorelle
