/*
 * Turns a content kind into its key, copied into a new string. The switch has no default, so a
 * value outside the four kinds reaches the last return.
 */
#include "server/ProtoContentOrder.h"

#include "server/wire/WireRecords.h"

namespace amorelle {

std::string ProtoContentOrder::getKeyForContentType(ContentType contType) {
    switch (contType) {
    case ContentType::DialogType:
        return std::string(contentKey::dialog);
    case ContentType::ClothesType:
        return std::string(contentKey::clothes);
    case ContentType::AccessType:
        return std::string(contentKey::access);
    case ContentType::HairType:
        return std::string(contentKey::hair);
    }
    return "";
}

} // namespace amorelle
