#pragma once

#include "platform/ContentCatalog.h"

namespace amorelle {

// Teaches the catalogue the game's own asset types: dialogue graphs, persons (a heroine among them),
// story items and the novel catalogue, each decoded from the document the content tool shipped.
void registerContentTypes(ContentCatalog& catalog);

} // namespace amorelle
