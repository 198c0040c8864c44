/*
 * Leaves the image alone at language index 0 and gives it _EN_IMG at any other.
 */
#include "content/LocalizedImage.h"

#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"

namespace amorelle {

void LocalizedImage::start() {
    if (Localization::instance().selectedIndex() == 0) return;
    if (Image* image = gameObject().getComponent<Image>()) image->sprite = _EN_IMG;
}

} // namespace amorelle
