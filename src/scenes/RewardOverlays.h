#pragma once

namespace amorelle {

class SceneSystem;

// The overlays of rewards and codes: the item overlay "ShowItem", the end-of-episode panel
// "EpisodeEnded", the daily bonus "DaylyBonus", the bonus screen "Bonus" / "Bonus_en", the
// referral popup "referal", the code popup "redemptions", the contest announcement "konkursPop"
// and the house advertisement "houseAd".
void registerRewardOverlayScenes(SceneSystem& scenes);

} // namespace amorelle
