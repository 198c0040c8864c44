// Codes in lower case and counted in characters, in any script; game and server share the rule.
#include "server/wire/CodeText.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

struct CodeCase {
    const char* typed;
    const char* lower;
    size_t characters;
};

const CodeCase codeCases[] = {
    {"Spring_Gift", "spring_gift", 11},
    {"ВЕСНА_2027", "весна_2027", 10},
    {"Ёлка_Щедрая", "ёлка_щедрая", 11},
    {"ÄÖÜ_ÉÈ", "äöü_éè", 6},
    {"ΣΟΦΙΑ_1", "σοφια_1", 7},
    {"already_low", "already_low", 11},
    {"😀_GIFT", "😀_gift", 6},
    {"", "", 0},
    // Bytes that are not UTF-8 pass unchanged and count one each.
    {"AB\xff_\xd0", "ab\xff_\xd0", 5},
    {"\xc0\xaf_X", "\xc0\xaf_x", 4},
};

TEST(CodeText, LowerCaseAndLengthInCharacters) {
    for (const CodeCase& c : codeCases) {
        EXPECT_EQ(lowerCaseCode(c.typed), c.lower) << c.typed;
        EXPECT_EQ(codeLength(c.typed), c.characters) << c.typed;
    }
}

} // namespace
} // namespace amorelle
