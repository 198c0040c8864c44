#include "content/ContentTypes.h"

#include "content/ContentDocuments.h"

#include "story/GraphJson.h"

namespace amorelle {
namespace {

// Pictures named in a shipped document come from the catalogue's files, checked like any other.
PictureResolver shippedPictures(const ContentCatalog::AssetData& data) {
    return [&data](const PictureReference& reference) -> Result<std::shared_ptr<Sprite>> {
        if (reference.file.empty()) return Error{"picture '" + reference.path + "' was not shipped"};
        Result<std::string> bytes = data.readFile(reference.file);
        if (!bytes) return Error{bytes.error()};
        Result<std::shared_ptr<Texture>> texture = Texture::decode(*bytes, reference.path);
        if (!texture) return Error{texture.error()};
        const Rect whole{0, 0, static_cast<float>((*texture)->width()),
                         static_cast<float>((*texture)->height())};
        return std::make_shared<Sprite>(*texture, whole, reference.pivot, reference.pixelsPerUnit,
                                        reference.path);
    };
}

} // namespace

void registerContentTypes(ContentCatalog& catalog) {
    catalog.registerType<DialogueGraph>(contentType::graph, [](const ContentCatalog::AssetData& data) {
        Result<DialogueGraph> graph = parseGraphJson(data.bytes, data.asset.name);
        if (!graph) return Result<std::shared_ptr<DialogueGraph>>(Error{graph.error()});
        return Result<std::shared_ptr<DialogueGraph>>(std::make_shared<DialogueGraph>(std::move(*graph)));
    });
    catalog.registerType<Person>(contentType::person, [](const ContentCatalog::AssetData& data) {
        return readPersonDocument(data.bytes, data.asset.name, shippedPictures(data));
    });
    catalog.registerType<SpritedDecription>(contentType::item, [](const ContentCatalog::AssetData& data) {
        return readItemDocument(data.bytes, shippedPictures(data));
    });
    catalog.registerType<AllListsNovelInfo>(
        contentType::catalogue, [](const ContentCatalog::AssetData& data) {
            return readCatalogueDocument(data.bytes, shippedPictures(data));
        });
}

} // namespace amorelle
