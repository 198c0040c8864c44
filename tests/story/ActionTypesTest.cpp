#include "story/ActionParameter.h"
#include "story/ActionTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace amorelle {
namespace {

// A row without a handler would crash the story the first time its action plays; two rows of one name
// would make a script's action mean whichever the compiler met first.
TEST(ActionTypeTable, EveryTypeHasItsPlaybackAndANameOfItsOwn) {
    std::set<std::string> names;
    for (const ActionTypeInfo& info : actionTypeTable) {
        SCOPED_TRACE(info.name);
        EXPECT_NE(info.play, nullptr);
        EXPECT_TRUE(names.insert(info.name).second);
        EXPECT_EQ(actionTypeInfo(info.type), &info);
        EXPECT_STREQ(actionTypeName(info.type), info.name);
    }
}

TEST(ActionTypeTable, ANumberPastTheTableIsNoTypeAndIsNotRead) {
    for (const int32_t number : {-1, static_cast<int32_t>(actionTypeTable.size())}) {
        const auto type = static_cast<ActionType>(number);
        EXPECT_EQ(actionTypeInfo(type), nullptr);
        EXPECT_STREQ(actionTypeName(type), "unknown action");
        EXPECT_FALSE(readActionParameter(type, "").ok());
    }
}

} // namespace
} // namespace amorelle
