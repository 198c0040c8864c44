/*
 * Keeps the identifiers of unlocked content in four lists, one for each content type.
 * InitWithJsonString replaces them from the server's record, unlockContent adds to them
 * afterwards, and isNeedPayFor asks whether an identifier is absent. Reading and adding choose the
 * list through the same switch, so the two cannot disagree about a type.
 */
#include "server/UnlockedContentKeeper.h"

#include "platform/Log.h"
#include "server/wire/WireRecords.h"

#include <algorithm>

namespace amorelle {

// Nothing is trimmed or dropped: "a,,b" gives "a", an empty text and "b", so the result has one
// part more than there are commas.
std::vector<std::string> UnlockedContentKeeper::listFromString(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

void UnlockedContentKeeper::InitWithJsonString(const std::optional<std::string>& json) {
    // Cleared before the checks, so a missing or malformed record leaves no content of the
    // previous one behind.
    clothes.clear();
    access.clear();
    dials.clear();
    hairs.clear();
    if (!json || json->empty()) return;
    const nlohmann::json parsed = nlohmann::json::parse(*json, nullptr, false);
    if (!parsed.is_object()) {
        Log::warning("unlocked content: the answer is not a JSON object");
        return;
    }
    const ProtoContent content = parsed.get<ProtoContent>();
    // A field that is absent gives an empty list; a present empty text gives one empty identifier.
    const auto fill = [&](const char* key, const std::string& text, std::vector<std::string>& list) {
        if (parsed.contains(key)) list = listFromString(text);
    };
    fill("d", content.d, dials);
    fill("c", content.c, clothes);
    fill("a", content.a, access);
    fill("h", content.h, hairs);
}

std::vector<std::string>* UnlockedContentKeeper::listFor(ContentType contentType) {
    // The cast only takes off the const that as_const put on; this object is not const here.
    return const_cast<std::vector<std::string>*>(std::as_const(*this).listFor(contentType));
}

const std::vector<std::string>* UnlockedContentKeeper::listFor(ContentType contentType) const {
    switch (contentType) {
    case ContentType::DialogType:
        return &dials;
    case ContentType::ClothesType:
        return &clothes;
    case ContentType::AccessType:
        return &access;
    case ContentType::HairType:
        return &hairs;
    }
    return nullptr;
}

bool UnlockedContentKeeper::isNeedPayFor(std::string_view idishnik, ContentType contentType) const {
    const std::vector<std::string>* list = listFor(contentType);
    // A type without a list counts as not unlocked.
    if (!list) return true;
    return std::find(list->begin(), list->end(), idishnik) == list->end();
}

void UnlockedContentKeeper::unlockContent(std::string idishnik, ContentType contentType) {
    if (std::vector<std::string>* list = listFor(contentType)) list->push_back(std::move(idishnik));
}

} // namespace amorelle
