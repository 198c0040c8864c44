#include "flow/EpisodeEndedController.h"

#include "platform/SettingsStore.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class EpisodeEndedControllerTest : public ::testing::Test {
protected:
    testing::TempDataDir data;
};

TEST_F(EpisodeEndedControllerTest, AsksForARatingAfterTheFirstAndThirdEpisodeOncePerInstallation) {
    struct Step {
        int nextEpisode;
        bool asked;
    };
    // Two novels played: the second novel's first episode asks no more.
    const Step steps[] = {{2, true}, {3, false}, {2, false}, {4, true}, {4, false}, {5, false}};
    for (const Step& step : steps)
        EXPECT_EQ(EpisodeEndedController::ratingRequestDue(step.nextEpisode), step.asked)
            << "after episode " << step.nextEpisode - 1;
    // Kept on disc, so a restart does not ask again.
    SettingsStore stored(SettingsStore::shared().file());
    EXPECT_EQ(stored.getInt("rateUS_1"), 2);
    EXPECT_EQ(stored.getInt("rateUS_3"), 2);
}

} // namespace
} // namespace amorelle
