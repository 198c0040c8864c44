#pragma once

#include "server/ContentType.h"

#include <string>

namespace amorelle {

// One item of a purchase of several at once, as the appearance editor puts it together.
struct ProtoContentOrder {
    std::string idishnik;
    std::string price;
    ContentType contentType = ContentType::DialogType;

    ProtoContentOrder(std::string idis, std::string pr, ContentType content)
        : idishnik(std::move(idis)), price(std::move(pr)), contentType(content) {}

    // The kind's key on the wire; "" for a kind the server does not know.
    static std::string getKeyForContentType(ContentType contType);
    std::string getContentKey() const { return getKeyForContentType(contentType); }
};

} // namespace amorelle
