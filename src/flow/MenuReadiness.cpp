#include "flow/MenuReadiness.h"

namespace amorelle {

bool MenuReadiness::dueToShow(bool loggedIn) {
    loginFlow_ += std::string("cah_l:") + (loginNeeded_ ? "False" : "True") + "n" +
                  (listGeted_ ? "True" : "False") + "!n";
    // A log-in that answered without logging the player in is not done, whichever event comes last.
    return configGeted_ && !loginNeeded_ && loggedIn && listGeted_ && localGeted_ && !handelerOked_;
}

} // namespace amorelle
