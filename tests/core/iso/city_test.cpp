/*
 * Checks the generated city around the plaza and the traffic that moves through it. The build
 * tests compare whole cities for equal seeds, then walk each object of several seeds and sort it
 * into tree or lamp, tall building or low building, because each group has its own placement
 * rules. The objects carry no type here, so the helpers recognise them by exact heights, sizes and
 * colours. The life test follows movers along their tracks and checks the pieces they are drawn
 * from.
 */
#include "core/iso/city_build.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The height serves as the tag, compared exactly. If the builder gives trees or lamps another
// height, they fall through to the building checks and fail there.
bool isTreeOrLamp(const CityObject &o)
{
    return o.height == 1.1 || o.height == 1.3;
}

bool isTall(const CityObject &o)
{
    // Only tall buildings carry the mast.
    return std::any_of(o.prims.begin(), o.prims.end(),
                       [](const Prim &p) { return p.color == 0xFF9CA3AF && p.w == 0.06; });
}

// All windows share the height 0.42; the colour separates them from other pieces of that height.
bool isWindow(const Prim &p)
{
    return p.h == 0.42 && (p.color == 0xFF1B2130 || p.color == 0xFFFDE68A || p.color == 0xFF7DD3FC);
}

} // namespace

TEST(CityBuild, SameSeedAndBoundsGiveTheSameCity)
{
    const CityBuild a = CityBuild::build(7, -2, 34, -2, 24);
    const CityBuild b = CityBuild::build(7, -2, 34, -2, 24);
    EXPECT_EQ(a.ground, b.ground);
    EXPECT_EQ(a.objects, b.objects);
    EXPECT_EQ(a.lamps, b.lamps);
    EXPECT_EQ(a.life.cars, b.life.cars);
    EXPECT_EQ(a.life.walkers, b.life.walkers);
    const CityBuild c = CityBuild::build(8, -2, 34, -2, 24);
    EXPECT_NE(a.objects, c.objects);
}

TEST(CityBuild, LaysRoadsAroundThePlazaAndTrafficOnThem)
{
    for (int seed : {7, 8, 9, 10}) {
        SCOPED_TRACE(seed);
        const double x0 = -2, x1 = 34, y0 = -2, y1 = 24;
        const CityBuild city = CityBuild::build(seed, x0, x1, y0, y1);
        ASSERT_GE(city.ground.size(), 10u);
        EXPECT_EQ(city.ground[0].kind, CityGround::base);
        // The base reaches 20.6 past the bounds: from x = -2 it starts at -22.6, and from y = 24
        // it ends at 44.6.
        EXPECT_EQ(city.ground[0].x0, x0 - 20.6);
        EXPECT_EQ(city.ground[0].y1, y1 + 20.6);
        EXPECT_EQ(city.ground[9].kind, CityGround::plaza);
        EXPECT_EQ(city.life.cars.size(), 24u);
        EXPECT_EQ(city.life.walkers.size(), 18u);
        EXPECT_EQ(city.lamps[city.lamps.size() - 2], (std::array<double, 2>{x0, y0}));
        EXPECT_EQ(city.lamps.back(), (std::array<double, 2>{x1, y0}));

        // Centre lines of the roads, 3 outside the bounds: x at -5 and 37, y at -5 and 27.
        const double xs[] = {x0 - 3, x1 + 3};
        const double ys[] = {y0 - 3, y1 + 3};
        int tall = 0, low = 0;
        for (const CityObject &o : city.objects) {
            if (isTreeOrLamp(o)) {
                const double x = (o.x0 + o.x1) / 2, y = (o.y0 + o.y1) / 2;
                for (double X : xs) {
                    for (double Y : ys) {
                        // Whatever stands within 2.25 of one road's centre line must be 3.2 or
                        // more from the line of the road crossing it, which keeps the junctions
                        // free. At x = -6, for example, no tree may have y between -8.2 and -1.8.
                        if (std::abs(x - X) <= 2.25 + 1e-9) {
                            EXPECT_GE(std::abs(y - Y), 3.2);
                        }
                        if (std::abs(y - Y) <= 2.25 + 1e-9) {
                            EXPECT_GE(std::abs(x - X), 3.2);
                        }
                    }
                }
                continue;
            }
            // Buildings stay clear of the plaza, the road bands and the edge.
            EXPECT_FALSE(o.x0 < x1 + 0.5 && x0 - 0.5 < o.x1 && o.y0 < y1 + 0.5 && y0 - 0.5 < o.y1);
            for (double X : xs)
                EXPECT_FALSE(o.x0 < X + 2.7 && X - 2.7 < o.x1);
            for (double Y : ys)
                EXPECT_FALSE(o.y0 < Y + 2.7 && Y - 2.7 < o.y1);
            EXPECT_LE(o.x1, x1 + 20.6);
            EXPECT_LE(o.y1, y1 + 20.6);
            const bool groundWindows =
                std::any_of(o.prims.begin(), o.prims.end(), [](const Prim &p) { return isWindow(p) && p.z == 0.28; });
            const bool shop = std::any_of(o.prims.begin(), o.prims.end(),
                                          [](const Prim &p) { return p.role == PrimRole::glass; });
            if (isTall(o)) {
                ++tall;
                EXPECT_TRUE(groundWindows);
                // Tall buildings stand only on the small-x or small-y side: with these bounds one
                // of their far edges is at -1.5 or less.
                EXPECT_TRUE(o.y1 <= y0 + 0.5 || o.x1 <= x0 + 0.5);
            } else {
                ++low;
                EXPECT_FALSE(groundWindows);
                EXPECT_TRUE(shop);
                EXPECT_FALSE(o.light);
            }
            double top = 0;
            for (const Prim &p : o.prims)
                top = std::max(top, p.z + p.h);
            EXPECT_DOUBLE_EQ(o.height, top);
        }
        EXPECT_GT(tall, 0);
        EXPECT_GT(low, 0);
        EXPECT_EQ(city.lights().size(),
                  static_cast<std::size_t>(std::count_if(city.objects.begin(), city.objects.end(),
                                                         [](const CityObject &o) { return o.light.has_value(); })));
    }
}

TEST(CityLife, MoversRunAlongTheirTracksAndWrap)
{
    Mover m;
    m.track = {10, 5, 0, 5};
    m.offset = 3;
    m.speed = 2;
    m.seed = 44;
    struct Case
    {
        double t, x;
    };
    // The track runs from x = 10 down to 0, so the distance covered is 3 + 2t modulo 10. At t =
    // 3.5 it is 10, which wraps to the start; t = 4 gives 1 and x = 9; t = -1 also gives 1, so
    // negative times wrap as well.
    const Case cases[] = {{0, 7}, {1, 5}, {3.5, 10}, {4, 9}, {-1, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        const auto [x, y] = CityLife::positionAt(m, c.t);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_DOUBLE_EQ(y, 5);
    }
    // Heading for smaller x: the headlights are at the small-x end.
    const Prims car = CityLife::carPrims(m, 7, 5);
    ASSERT_EQ(car.size(), 11u);
    EXPECT_LT(car[7].x, car[9].x);
    EXPECT_NEAR(car[7].x, 7 - 0.61, 1e-9);
    Mover east = m;
    east.track = {0, 5, 10, 5};
    const Prims eastCar = CityLife::carPrims(east, 7, 5);
    EXPECT_NEAR(eastCar[7].x + eastCar[7].w, 7 + 0.61, 1e-9);
    // The same seed, the same colours; a bus has its side windows.
    EXPECT_EQ(CityLife::carPrims(m, 7, 5)[0].color, car[0].color);
    Mover bus = m;
    bus.kind = 2;
    EXPECT_EQ(CityLife::carPrims(bus, 7, 5).size(), 15u);
    // Along y the pieces lie across x.
    Mover south = m;
    south.track = {3, 0, 3, 10};
    EXPECT_NEAR(CityLife::carPrims(south, 3, 5)[0].w, 0.62, 1e-9);

    const CityBuild city = CityBuild::build(7, 0, 32, 0, 22);
    const auto actors = city.life.actorsAt(12.5);
    // 24 cars come first, then 18 walkers, so index 24 is the first walker.
    ASSERT_EQ(actors.size(), 42u);
    EXPECT_EQ(actors[24].prims.size(), 5u);
    EXPECT_EQ(actors[0].prims, CityLife::carPrims(city.life.cars[0], actors[0].x, actors[0].y));
}
