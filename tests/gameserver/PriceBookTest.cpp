#include "PriceBook.h"

#include <gtest/gtest.h>

namespace amorelle::gameserver {
namespace {

const std::filesystem::path content = std::filesystem::path(AMORELLE_FIXTURES_DIR) / "gameserver/content";

struct PriceCase {
    int64_t novel;
    const char* kind;
    const char* item;
    std::optional<int64_t> price;
};

class CataloguePrices : public ::testing::TestWithParam<PriceCase> {};

TEST_P(CataloguePrices, AreReadFromTheBuiltContent) {
    static auto book = PriceBook::load(content);
    ASSERT_TRUE(book.ok()) << book.error();
    PriceCase c = GetParam();
    EXPECT_EQ(book->price(c.novel, c.kind, c.item), c.price);
}

INSTANTIATE_TEST_SUITE_P(Fixture, CataloguePrices,
                         // Clothes 15 costs 50 although another person of novel 3 lists it at 1:
                         // only the heroine's lists are prices.
                         ::testing::Values(PriceCase{3, "2", "15", 50}, PriceCase{3, "2", "1", 0},
                                           PriceCase{3, "4", "3", 20},
                                           PriceCase{3, "3", "7", 0},        // a negative price means free
                                           PriceCase{3, "1", "paidKey", 30}, // the first paid option's price
                                           PriceCase{3, "1", "freeKey", 0},  // a choice without paid options
                                           PriceCase{3, "2", "99", std::nullopt},
                                           PriceCase{4, "2", "15", std::nullopt},
                                           PriceCase{3, "4", "15", std::nullopt},
                                           PriceCase{4, "2", "2", 45}, // by the record's own field names
                                           PriceCase{4, "4", "1", 0}));

TEST(PriceBookLoad, MissingOrBrokenCatalogueIsAnError) {
    EXPECT_FALSE(PriceBook::load(content / "no-such-folder").ok());
    EXPECT_FALSE(PriceBook::load(content.parent_path()).ok());
}

} // namespace
} // namespace amorelle::gameserver
