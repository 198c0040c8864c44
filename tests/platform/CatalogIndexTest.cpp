/*
 * Decides which catalogue texts may be used at all and checks that a written index reads back
 * unchanged. The parse cases share one valid file entry built from hashA, and each bad case
 * departs from the complete document in one respect. File names must be lowercase SHA-256 digests,
 * so a path can never pass as one.
 */
#include "platform/CatalogIndex.h"

#include "platform/Sha256.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

const std::string hashA = sha256Hex("a");

struct IndexCase {
    std::string name;
    std::string json;
    bool usable;
};

class CatalogIndexParse : public ::testing::TestWithParam<IndexCase> {};

TEST_P(CatalogIndexParse, AcceptsOnlyWhatItCanVouchFor) {
    EXPECT_EQ(parseCatalogIndex(GetParam().json).ok(), GetParam().usable) << GetParam().json;
}

// Built from hashA while the program starts, so it has to stay below it: constants in one source
// file are initialised from top to bottom.
const std::string files = R"("files":{")" + hashA + R"(":1})";

// UpperCaseHash swaps the last of 64 digits for an "A", leaving the length right and only the
// letter case wrong. The two unlisted-file cases use a well-formed digest that is absent from
// "files".
INSTANTIATE_TEST_SUITE_P(
    Documents, CatalogIndexParse,
    ::testing::Values(
        IndexCase{"Complete",
                  R"({"version":1,)" + files + R"(,"assets":[{"key":"k","type":"text","file":")" + hashA +
                      R"("}],"dependencies":{"k":[")" + hashA + R"("]}})",
                  true},
        IndexCase{"PathAsFileName",
                  R"({"version":1,"files":{"../../etc/passwd":1},"assets":[],"dependencies":{}})", false},
        IndexCase{"UpperCaseHash",
                  R"({"version":1,"files":{")" + sha256Hex("b").substr(0, 63) +
                      R"(A":1},"assets":[],"dependencies":{}})",
                  false},
        IndexCase{"AssetWithUnlistedFile",
                  R"({"version":1,)" + files + R"(,"assets":[{"key":"k","type":"text","file":")" +
                      sha256Hex("c") + R"("}],"dependencies":{}})",
                  false},
        IndexCase{"DependencyOnUnlistedFile",
                  R"({"version":1,)" + files + R"(,"assets":[],"dependencies":{"k":[")" + sha256Hex("c") +
                      R"("]}})",
                  false},
        IndexCase{"NewerVersion", R"({"version":2,)" + files + R"(,"assets":[],"dependencies":{}})", false},
        IndexCase{"NegativeSize",
                  R"({"version":1,"files":{")" + hashA + R"(":-1},"assets":[],"dependencies":{}})", false},
        IndexCase{"NotJson", "{\"version\":1,", false}),
    [](const auto& info) { return info.param.name; });

TEST(CatalogIndex, WrittenIndexReadsBack) {
    CatalogIndex index;
    index.files[hashA] = 1;
    index.assets.push_back({"n1_ep1", "graph", "n1_ep1", {"n1_ep1"}, hashA, 1});
    index.dependencies["n1_ep1"] = {hashA};
    Result<CatalogIndex> read = parseCatalogIndex(writeCatalogIndex(index));
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_NE(read->find("graph", "n1_ep1"), nullptr);
    // The key exists, but under another type: a lookup has to match both.
    EXPECT_EQ(read->find("text", "n1_ep1"), nullptr);
    EXPECT_EQ(read->withLabel("graph", "n1_ep1").size(), 1u);
    EXPECT_EQ(read->dependencies.at("n1_ep1"), std::vector<std::string>{hashA});
}

TEST(Sha256, KnownDigestAndNameCheck) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(isSha256Hex(sha256Hex("")));
    // Three characters are dropped for the three put in front, so the length is still 64 and only
    // the characters can give it away.
    EXPECT_FALSE(isSha256Hex("../" + sha256Hex("").substr(3)));
}

} // namespace
} // namespace amorelle
