/*
 * Checks how a person is found by id in an episode's list and that printInfo logs both names.
 */
#include "content/EpisodePersons.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

TEST(EpisodePersons, IdPastTheListGivesFirstEntry) {
    EpisodePersons list;
    EXPECT_EQ(list.getPersonForId(0), nullptr);
    list.people = {std::make_shared<Person>("А", "A"), std::make_shared<Person>("Б", "B")};
    list.people[0]->name = "first";
    list.people[1]->name = "second";
    EXPECT_EQ(list.getPersonForId(1), list.people[1]);
    // Ids are positions: 1 gives people[1], while 2 is one past the end of a two-person list and
    // falls back to people[0].
    EXPECT_EQ(list.getPersonForId(2), list.people[0]);

    testing::LogCapture log;
    list.printInfo();
    EXPECT_TRUE(log.contains("first"));
    EXPECT_TRUE(log.contains("second"));
}

} // namespace
} // namespace amorelle
