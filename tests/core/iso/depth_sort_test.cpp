/*
 * Checks the back-to-front order of boxes in two ways: against orders written out by hand and
 * against literalDepthSort, a reference sort run on the same input. Both return indexes into the
 * box list, while depthSort returns the items themselves. The random test also counts how many
 * inputs hold a relation cycle, since without cycles the two sorts would agree too easily.
 */
#include "core/iso/depth_sort.h"

#include "literal_depth_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>


TEST(DepthSort, OrdersBoxesBackToFront)
{
    struct Case
    {
        const char *name;
        std::vector<IsoBox> boxes;
        std::vector<std::size_t> order;
    };
    // A box lists x0, x1, y0, y1 and z. In the chain, box 2 ends at y 0.5 and so precedes box 1,
    // which starts at y 9; box 1 ends at x 1 and precedes box 0 at x 5. That gives 2, 1, 0.
    const std::vector<Case> cases = {
        {"side by side along x", {{1, 2, 0, 1, 0}, {0, 1, 0, 1, 0}}, {1, 0}},
        {"first at smaller x", {{0, 1, 0, 1, 0}, {1, 2, 0, 1, 0}}, {0, 1}},
        {"x ranges overlap, smaller y first", {{0, 2, 3, 4, 0}, {1, 3, 0, 1, 0}}, {1, 0}},
        {"same floor, lower first", {{0, 2, 0, 2, 0.5}, {0, 2, 0, 2, 0}}, {1, 0}},
        {"equal boxes keep their order", {{0, 2, 0, 2, 0}, {0, 2, 0, 2, 0}}, {0, 1}},
        {"a chain over x and y", {{5, 6, 5, 6, 0}, {0, 1, 9, 10, 1}, {0, 9, 0, 0.5, 0}}, {2, 1, 0}},
        // A before B (lower), B before C (along x), C before A (along y):
        // the cycle starts with the smallest key, the lower index on a tie.
        {"a cycle", {{0, 4, 2, 3, 0}, {0, 1, 0, 3, 1}, {1, 2, 0, 1, 0}}, {1, 2, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(depthOrder(c.boxes), c.order);
        EXPECT_EQ(literalDepthSort(c.boxes).order, c.order);
    }
    const std::vector<int> items = {10, 20};
    const std::vector<IsoBox> boxes = {{1, 2, 0, 1, 0}, {0, 1, 0, 1, 0}};
    EXPECT_EQ(depthSort(items, [&](int v) { return boxes[static_cast<std::size_t>(v / 10 - 1)]; }),
              (std::vector<int>{20, 10}));
    EXPECT_TRUE(depthOrder({}).empty());
}

// Random boxes, many of them on relation cycles: the quick ready queue gives
// exactly the order of the literal sort.
TEST(DepthSort, EqualsTheLiteralSortOnRandomBoxesWithCycles)
{
    int withCycles = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        // Whole-number positions in a small range make touching edges and equal boxes frequent.
        std::uniform_int_distribution<int> pos(0, 12);
        std::uniform_int_distribution<int> size(1, 5);
        std::uniform_int_distribution<int> z(0, 2);
        std::uniform_int_distribution<int> count(2, 60);
        std::vector<IsoBox> boxes;
        for (int i = count(rng); i > 0; --i) {
            const double x = pos(rng), y = pos(rng);
            boxes.push_back({x, x + size(rng), y, y + size(rng), z(rng) * 0.5});
        }
        const std::vector<std::size_t> expected = literalDepthSort(boxes).order;
        ASSERT_EQ(depthOrder(boxes), expected);
        // A cycle shows as an item put out before one of its predecessors.
        std::vector<std::size_t> rank(boxes.size());
        for (std::size_t k = 0; k < expected.size(); ++k)
            rank[expected[k]] = k;
        bool cycle = false;
        for (std::size_t i = 0; i < boxes.size() && !cycle; ++i) {
            for (std::size_t j = 0; j < boxes.size() && !cycle; ++j) {
                const IsoBox &a = boxes[i], &b = boxes[j];
                const bool overlap = a.x1 > b.x0 + 1e-6 && b.x1 > a.x0 + 1e-6 && a.y1 > b.y0 + 1e-6 &&
                                     b.y1 > a.y0 + 1e-6;
                // The order of the tests matters: x decides first, y only if b does not already
                // precede a along x, and z only when the footprints truly overlap. Edges that
                // touch within 1e-6 count as separate.
                const bool before = a.x1 <= b.x0 + 1e-6 ||
                                    (!(b.x1 <= a.x0 + 1e-6) && a.y1 <= b.y0 + 1e-6) || (overlap && a.z < b.z);
                cycle = before && rank[i] > rank[j];
            }
        }
        withCycles += cycle ? 1 : 0;
    }
    // Guards the test itself: too few cycles among the 300 inputs would leave the tie-breaking
    // unproven.
    EXPECT_GT(withCycles, 30);
}
