// The records the game and the server exchange, read as the game reads them.
#include "server/wire/WireRecords.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

using nlohmann::json;

TEST(WireRecords, AbsentOrOddFieldsKeepTheirDefaults) {
    // Here k is text, u_id a number and sav null, so each keeps its default while the well-typed
    // fields beside them are still read.
    UserClass user = json::parse(R"({"c":12,"k":"3","u_id":7,"n":2,"v":true,"sav":null,"lkey":1800000000})");
    EXPECT_EQ(user.c, 12);
    EXPECT_EQ(user.k, 0) << "a number sent as text is not read";
    EXPECT_EQ(user.u_id, "");
    EXPECT_EQ(user.n, 2);
    EXPECT_TRUE(user.v);
    EXPECT_EQ(user.sav, "");
    EXPECT_EQ(user.lkey, 1800000000);

    // An array has no named fields at all, yet reading it must give a default record and not
    // throw.
    ProtoConfig config = json::parse(R"([1,2])");
    EXPECT_EQ(config.v, "");
    ProtoRedemAnswer answer = json::parse(R"({"c":"-1","red":"spring_gift"})");
    EXPECT_EQ(answer.c, "-1");
    EXPECT_EQ(answer.k, "0");
    EXPECT_EQ(answer.red, "spring_gift");
}

// An empty sav is left out of the JSON, and a reader then falls back to the same empty default.
TEST(WireRecords, EpisodeCountersAreSentOnlyWhenThereAreAny) {
    UserClass user;
    user.u_id = "abc";
    EXPECT_FALSE(json(user).contains("sav"));
    user.sav = "3:4,7:2";
    json written = user;
    EXPECT_EQ(written["sav"], "3:4,7:2");
    UserClass read = written;
    EXPECT_EQ(read.sav, "3:4,7:2");
    EXPECT_EQ(read.u_id, "abc");
}

// The configurations are compared in their JSON form, so every field that is written takes part.
TEST(WireRecords, RoundTrips) {
    ProtoConfig config{"1.4.2", true, 1900000000, "https://l", "https://r", 3, 5};
    ProtoConfig back = json(config);
    EXPECT_EQ(json(back), json(config));
    ProtoContent content{"12,15", "", "7", "3"};
    ProtoContent contentBack = json(content);
    EXPECT_EQ(contentBack.d, "12,15");
    EXPECT_EQ(contentBack.h, "3");
}

} // namespace
} // namespace amorelle
