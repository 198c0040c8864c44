#pragma once

#include "content/AllListsNovelInfo.h"
#include "story/Person.h"
#include "story/SpritedDecription.h"

#include "platform/ContentCatalog.h"
#include "platform/Math.h"
#include "server/wire/Result.h"
#include "platform/Sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The JSON documents of persons, story items and the novel catalogue, as an author writes them and as
// the content tool ships them (the same document, plus a "pictures" table from each picture path to
// the hash of the shipped file).
//
// A picture is named by its path relative to the document, or by an object
// {"path": "...", "pivot": [x, y], "pixelsPerUnit": n} when it should not hang from its centre.
// Every field is checked: a field the record does not have, or a value of the wrong type, is an error.
// docs/content-format.md describes each document for authors.

namespace amorelle {

// The asset types of the content catalogue.
namespace contentType {
inline constexpr const char* graph = "graph";
inline constexpr const char* text = ContentCatalog::textType;
inline constexpr const char* person = "person";
inline constexpr const char* item = "item";
inline constexpr const char* catalogue = "catalogue";
inline constexpr const char* picture = ContentCatalog::pictureType;
inline constexpr const char* sound = ContentCatalog::soundType;
} // namespace contentType

struct PictureReference {
    std::string path;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = Sprite::defaultPixelsPerUnit;
    // Where in the document it was named, for messages (emotions[2], clothes[0].sprite).
    std::string where;
    // The shipped file's hash, from the document's "pictures" table; empty in an author's document.
    std::string file;
};

// Turns a picture reference into a picture. The game reads the shipped file; the content tool checks
// that the file exists (and may hand back no picture while it only checks).
using PictureResolver = std::function<Result<std::shared_ptr<Sprite>>(const PictureReference&)>;

// Each reads a whole document; name is the asset's name (kept as the person's object name).
Result<std::shared_ptr<Person>> readPersonDocument(std::string_view json, const std::string& name,
                                                   const PictureResolver& pictures);
Result<std::shared_ptr<SpritedDecription>> readItemDocument(std::string_view json,
                                                            const PictureResolver& pictures);
Result<std::shared_ptr<AllListsNovelInfo>> readCatalogueDocument(std::string_view json,
                                                                 const PictureResolver& pictures);

} // namespace amorelle
