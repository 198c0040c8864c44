/*
 * Checks how a RectTransform turns anchors, pivot, size and offset into a rectangle inside its
 * parent. The cases form a table, each with a transform built by make, a parent and the exact
 * rectangle that resolve must return. A separate test covers stretch, which sets a transform up
 * from margins.
 */
#include "platform/RectTransform.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

// Rectangles are x, y, width, height with y growing upwards. The top bar on a parent 1792 high
// therefore lands at y 1672, which is 1792 less its own height of 120.
struct PlacementCase {
    const char* what;
    RectTransform rect;
    Rect parent;
    Rect expected;
};
class Placement : public ::testing::TestWithParam<PlacementCase> {};

RectTransform make(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta, Vec2 anchored) {
    RectTransform r;
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.sizeDelta = sizeDelta;
    r.anchoredPosition = anchored;
    return r;
}

TEST_P(Placement, ResolvesInsideItsParent) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(c.rect.resolve(c.parent), c.expected) << c.what;
}

// Where both anchors are equal, sizeDelta is the size itself; where they lie apart, it is added to
// the span between them. The centred box starts at 828 * 0.5 - 100 * 0.5 = 364 and 1792 * 0.5 - 50
// * 0.5 = 871. The full stretch is 800 - 40 = 760 wide, and its centred pivot splits the missing
// 40 into 20 on each side.
INSTANTIATE_TEST_SUITE_P(Anchors, Placement,
                         ::testing::Values(PlacementCase{"centred box",
                                                         make({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50},
                                                              {}),
                                                         {0, 0, 828, 1792},
                                                         {364, 871, 100, 50}},
                                           PlacementCase{"top bar stretched across, pivot at its top",
                                                         make({0, 1}, {1, 1}, {.5f, 1}, {0, 120}, {}),
                                                         {0, 0, 828, 1792},
                                                         {0, 1672, 828, 120}},
                                           PlacementCase{"same top bar on a shorter screen",
                                                         make({0, 1}, {1, 1}, {.5f, 1}, {0, 120}, {}),
                                                         {0, 0, 828, 1472},
                                                         {0, 1352, 828, 120}},
                                           PlacementCase{"bottom-left corner with offset",
                                                         make({0, 0}, {0, 0}, {0, 0}, {88, 88}, {10, 20}),
                                                         {100, 100, 400, 400},
                                                         {110, 120, 88, 88}},
                                           PlacementCase{"full stretch with margins",
                                                         make({0, 0}, {1, 1}, {.5f, .5f}, {-40, -60}, {0, 0}),
                                                         {0, 0, 800, 1000},
                                                         {20, 30, 760, 940}}));

TEST(RectTransform, StretchHelperLeavesTheGivenMargins) {
    RectTransform r;
    // The margins are given as left, bottom, right, top: the width is 828 - 10 - 30 = 788 and the
    // height 1792 - 20 - 40 = 1732.
    r.stretch(10, 20, 30, 40);
    EXPECT_EQ(r.resolve({0, 0, 828, 1792}), (Rect{10, 20, 788, 1732}));
}

} // namespace
} // namespace amorelle
