/*
 * Checks which languages a novel is offered in, how many episodes each language has, and when a
 * novel counts as finished.
 */
#include "content/SpritedDescriptionNovel.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

// Builds a novel from the three numbers these tests vary; the texts and null pictures are fillers.
SpritedDescriptionNovel novel(int russianEpisodes, int endNovel, int englishEpisodes) {
    return SpritedDescriptionNovel(
        SpritedDecription("n_title", "n_desc", nullptr, "3", russianEpisodes, false), nullptr, endNovel,
        englishEpisodes);
}

TEST(SpritedDescriptionNovel, NovelWithoutEnglishEpisodesIsOfferedOnlyInRussian) {
    const auto russianOnly = novel(5, 10, 0);
    EXPECT_TRUE(russianOnly.isOfferedIn(0));
    EXPECT_FALSE(russianOnly.isOfferedIn(1));
    EXPECT_TRUE(novel(5, 10, 2).isOfferedIn(1));
}

TEST(SpritedDescriptionNovel, EpisodesAvailableDependOnLanguage) {
    const auto both = novel(5, 10, 2);
    EXPECT_EQ(both.episodesAvailable(0), 5);
    EXPECT_EQ(both.episodesAvailable(1), 2);
}

TEST(SpritedDescriptionNovel, FinishedOnlyOnceCounterPassesLastEpisode) {
    const auto tenEpisodes = novel(10, 10, 10);
    // The counter names the episode to play next: at 10 of 10 the last is still ahead, at 11 it
    // has been played.
    EXPECT_FALSE(tenEpisodes.isFinishedAt(10));
    EXPECT_TRUE(tenEpisodes.isFinishedAt(11));
}

} // namespace
} // namespace amorelle
