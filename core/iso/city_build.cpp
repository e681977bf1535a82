/*
 * Builds a small city around a given rectangle: four streets with their markings, blocks of
 * buildings or parks, trees and lamps along the pavements, and the tracks of cars and walkers. All
 * random choices come from one generator started with the seed, so equal arguments give an equal
 * city. Each draw shifts all later ones: adding, removing or reordering a draw changes everything
 * built after it. The helpers for lamps and trees draw nothing, while the one for buildings uses a
 * varying number of draws.
 */
#include "core/iso/city_build.h"

#include "core/iso/city_rng.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr PrimShape kCyl = PrimShape::cyl;
constexpr PrimShape kSphere = PrimShape::sphere;

struct Rect
{
    double x0, y0, x1, y1;
};

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool overlaps(const Rect &a, const Rect &b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The point is the centre of the lamp. The globe ends at 1.1 + 0.18 = 1.28, just under the stated
// height of 1.3.
CityObject lampAt(double x, double y)
{
    CityObject o;
    o.prims.push_back(prim(x - 0.04, y - 0.04, 0, 0.08, 0.08, 1.15, 0xFF374151, PrimRole::normal, kCyl));
    o.prims.push_back(prim(x - 0.09, y - 0.09, 1.1, 0.18, 0.18, 0.18, 0xFFFDE68A, PrimRole::normal, kSphere));
    o.x0 = x - 0.1, o.y0 = y - 0.1, o.x1 = x + 0.1, o.y1 = y + 0.1;
    o.height = 1.3;
    return o;
}

CityObject treeAt(double x, double y)
{
    CityObject o;
    o.prims.push_back(prim(x - 0.06, y - 0.06, 0, 0.12, 0.12, 0.45, 0xFF7C4A2D, PrimRole::normal, kCyl));
    o.prims.push_back(prim(x - 0.3, y - 0.3, 0.35, 0.6, 0.6, 0.6, 0xFF15803D, PrimRole::normal, kSphere));
    o.prims.push_back(prim(x - 0.22, y - 0.34, 0.6, 0.44, 0.44, 0.44, 0xFF22C55E, PrimRole::normal, kSphere));
    o.x0 = x - 0.3, o.y0 = y - 0.3, o.x1 = x + 0.3, o.y1 = y + 0.3;
    o.height = 1.1;
    return o;
}

// Fills the plot b with a house whose walls stand 0.25 inside each edge: e and f are its low
// corner, g and d its sizes along x and y. Windows and shop front are put on the two faces with
// the higher x and y only.
CityObject building(Rng &rng, const Rect &b, bool tall)
{
    static const std::vector<quint32> walls = {0xFF3B4254, 0xFF44506B, 0xFF4A3F63, 0xFF5B4B52,
                                               0xFF35546B, 0xFF52525F, 0xFF3E5A5A, 0xFF624A3E};
    static const std::vector<quint32> accents = {0xFFEC4899, 0xFF22D3EE, 0xFFF59E0B,
                                                 0xFF84CC16, 0xFFA78BFA, 0xFFEF4444};
    const int floors = tall ? rng.nextInt(4) + 2 : rng.nextInt(2) + 1;
    const quint32 wall = rng.pick(walls);
    const quint32 accent = rng.pick(accents);
    const double e = b.x0 + 0.25;
    const double f = b.y0 + 0.25;
    const double g = b.x1 - b.x0 - 0.5;
    const double d = b.y1 - b.y0 - 0.5;
    // Three floors give 0.92 * 3 + 0.15 = 2.91. The walls start on a plinth of 0.14 and end here,
    // where the roof slab of 0.1 begins.
    const double top = 0.92 * floors + 0.15;
    const double front = f + d;

    CityObject o;
    Prims &p = o.prims;
    p.push_back(prim(e, f, 0, g, d, 0.14, 0xFF232A38));
    p.push_back(prim(e, f, 0.14, g, d, top - 0.14, wall));
    p.push_back(prim(e - 0.04, f - 0.04, top, g + 0.08, d + 0.08, 0.1, 0xFF2A3042));

    // About one window per 0.9 of wall, and at least one. A plot 4 wide has a wall of 3.5, so 3
    // windows, each (3.5 - 0.36) / 3 = 1.05 from the next and 0.95 wide.
    const int nf = std::max(static_cast<int>(std::floor(g / 0.9)), 1);
    const int ns = std::max(static_cast<int>(std::floor(d / 0.9)), 1);
    const auto window = [&](double x, double y, double z, double w, double dd, bool lit) {
        if (lit) {
            // Only a lit window draws a colour, so the number of draws depends on how many are
            // lit.
            const quint32 c = rng.next() % 3 != 0 ? 0xFFFDE68A : 0xFF7DD3FC;
            p.push_back(prim(x, y, z, w, dd, 0.42, c, PrimRole::led));
        } else {
            p.push_back(prim(x, y, z, w, dd, 0.42, 0xFF1B2130));
        }
    };
    // A low building skips the ground floor, where its shop front goes; with one floor it has no
    // windows at all.
    for (int k = tall ? 0 : 1; k < floors; ++k) {
        const double z = 0.92 * k + 0.28;
        for (int j = 0; j < nf; ++j) {
            const bool lit = rng.next() % 100 < 55;
            // The pane starts 0.02 inside the wall and is 0.03 deep, so it stands out by 0.01
            // instead of lying in the same plane as the wall.
            window(e + 0.22 + j * (g - 0.36) / nf, front - 0.02, z, (g - 0.36) / nf - 0.1, 0.03, lit);
        }
        for (int j = 0; j < ns; ++j) {
            const bool lit = rng.next() % 100 < 50;
            window(e + g - 0.02, f + 0.22 + j * (d - 0.36) / ns, z, 0.03, (d - 0.36) / ns - 0.1, lit);
        }
    }
    // A low building always gets the shop front, and the short circuit then saves the draw.
    if (!tall || rng.nextInt(100) < 40) {
        p.push_back(prim(e + 0.25, front - 0.02, 0.2, g - 0.5, 0.03, 0.5, 0xFFBAE6FD, PrimRole::glass));
        p.push_back(prim(e + 0.2, front, 0.78, g - 0.4, 0.32, 0.05, accent));
        // The awning is split into steps of 0.5 and each odd one is made light. A wall of 3.5
        // gives 6 steps, with stripes at 1, 3 and 5.
        const int stripes = static_cast<int>(std::floor((g - 0.5) / 0.5));
        for (int j = 1; j < stripes; j += 2)
            p.push_back(prim(e + 0.2 + 0.5 * j, front, 0.785, 0.5, 0.32, 0.03, 0xFFF8FAFC));
        p.push_back(prim(e + 0.3, front - 0.03, 0.9, g - 0.6, 0.04, 0.2, accent, PrimRole::led));
    }
    if (tall) {
        // Roof parts start at top + 0.1, on the upper side of the slab. The mast is 1.1 tall, so
        // the red ball at top + 1.2 sits on its end.
        p.push_back(prim(e + 0.3, f + 0.3, top + 0.1, 0.6, 0.5, 0.25, 0xFF4B5563));
        p.push_back(prim(e + g - 0.9, f + 0.4, top + 0.1, 0.5, 0.5, 0.45, 0xFF6B7280, PrimRole::normal, kCyl));
        p.push_back(prim(e + g / 2, f + d / 2, top + 0.1, 0.06, 0.06, 1.1, 0xFF9CA3AF));
        p.push_back(prim(e + g / 2 - 0.04, f + d / 2 - 0.04, top + 1.2, 0.14, 0.14, 0.14, 0xFFEF4444,
                         PrimRole::normal, kSphere));
        if (rng.nextInt(100) < 35)
            p.push_back(prim(e + 0.4, front - 0.05, 0.55 * top, g - 0.8, 0.06, 0.9, accent, PrimRole::led));
    }
    // The footprint is the whole plot, margin included, while the height is the highest upper edge
    // of any part. For a tall building the ball decides it: with three floors 2.91 + 1.2 + 0.14 =
    // 4.25.
    o.x0 = b.x0, o.y0 = b.y0, o.x1 = b.x1, o.y1 = b.y1;
    for (const Prim &q : p)
        o.height = std::max(o.height, q.z + q.h);
    if (tall && rng.nextInt(100) < 38)
        o.light = std::array<double, 3>{e + 0.6, f + 0.55, top + 0.38};
    return o;
}

} // namespace

QString toText(CityGround kind)
{
    // The enum value is the index, so the names must follow the order of the enum, and a new kind
    // needs a name here to avoid reading past the end.
    static const char *const names[] = {"base", "sidewalk", "road", "mark", "park", "plaza"};
    return QStringLiteral("CityGround.") + QLatin1String(names[static_cast<int>(kind)]);
}

CityBuild CityBuild::build(int seed, double x0, double x1, double y0, double y1)
{
    CityBuild city;
    Rng rng(seed);
    // Street centre lines, 3 outside the inner rectangle: for x0 = 0 and x1 = 10 they are at -3
    // and 13. The city itself reaches 20.6 past the rectangle, from -20.6 to 30.6.
    const std::array<double, 2> xs = {x0 - 3, x1 + 3};
    const std::array<double, 2> ys = {y0 - 3, y1 + 3};
    const double L = x0 - 20.6;
    const double T = y0 - 20.6;
    const double R = x1 + 20.6;
    const double B = y1 + 20.6;

    auto &ground = city.ground;
    ground.push_back({CityGround::base, L, T, R, B});
    for (double X : xs)
        ground.push_back({CityGround::sidewalk, X - 2.6, T, X + 2.6, B});
    for (double Y : ys)
        ground.push_back({CityGround::sidewalk, L, Y - 2.6, R, Y + 2.6});
    // Roads follow the pavements of both directions, so at a crossing no pavement comes after a
    // road in the list.
    for (double X : xs)
        ground.push_back({CityGround::road, X - 1.45, T, X + 1.45, B});
    for (double Y : ys)
        ground.push_back({CityGround::road, L, Y - 1.45, R, Y + 1.45});
    // The plaza starts at x0 - 0.4, exactly where the pavement ends: x0 - 3 + 2.6.
    ground.push_back({CityGround::plaza, x0 - 0.4, y0 - 0.4, x1 + 0.4, y1 + 0.4});
    for (double X : xs) {
        // Dashes 1 long with gaps of 0.9. The limit of B - 1 keeps the last one inside the city.
        for (double p = T + 0.5; p < B - 1; p += 1.9)
            ground.push_back({CityGround::mark, X - 0.04, p, X + 0.04, p + 1});
    }
    for (double Y : ys) {
        for (double p = L + 0.5; p < R - 1; p += 1.9)
            ground.push_back({CityGround::mark, p, Y - 0.04, p + 1, Y + 0.04});
    }
    for (double X : xs) {
        for (double Y : ys) {
            // Four zebra crossings per junction, one on each arm, with six stripes 0.5 apart. They
            // lie 1.65 to 2.55 from the centre line, between the edge of the road at 1.45 and that
            // of the pavement at 2.6.
            for (int k = 0; k < 6; ++k) {
                const double o = 0.5 * k - 1.25;
                ground.push_back({CityGround::mark, X + o, Y - 2.55, X + o + 0.28, Y - 1.65});
                ground.push_back({CityGround::mark, X + o, Y + 1.65, X + o + 0.28, Y + 2.55});
                ground.push_back({CityGround::mark, X - 2.55, Y + o, X - 1.65, Y + o + 0.28});
                ground.push_back({CityGround::mark, X + 1.65, Y + o, X + 2.55, Y + o + 0.28});
            }
        }
    }

    // Areas where no block may stand: the inner rectangle and the full length of each street, both
    // with a little margin.
    std::vector<Rect> reserved = {{x0 - 0.5, y0 - 0.5, x1 + 0.5, y1 + 0.5}};
    for (double X : xs)
        reserved.push_back({X - 2.7, T, X + 2.7, B});
    for (double Y : ys)
        reserved.push_back({L, Y - 2.7, R, Y + 2.7});

    for (double p = T + 0.2; p < B - 3;) {
        // The depth is drawn once per row, the width for each block. A draw of 2 makes the row 6
        // deep, and the next row starts 1.1 after it.
        const int depth = rng.nextInt(3) + 4;
        const double q = p + depth;
        for (double h = L + 0.2; h < R - 3;) {
            const int width = rng.next() % 3 + 3;
            const Rect block{h, p, h + width, q};
            const double nextH = h + width + 1.1;
            const bool blocked = std::any_of(reserved.begin(), reserved.end(),
                                             [&](const Rect &r) { return overlaps(block, r); });
            // A block that touches a reserved area or passes the city's edge is left out, but its
            // width has been drawn and the walk moves on past it.
            if (!blocked && h + width <= R && q <= B) {
                // Tall buildings stand only beyond the low x or low y side of the inner rectangle.
                // With x0 = 0, a block from -9 to -5 in x is tall wherever it lies in y.
                const bool tall = q <= y0 + 0.5 || h + width <= x0 + 0.5;
                const int u = rng.next() % 100;
                // Values 0 to 8 make a park.
                if (u > 8) {
                    city.objects.push_back(building(rng, block, tall));
                } else {
                    ground.push_back({CityGround::park, h + 0.2, p + 0.2, h + width - 0.2, q - 0.2});
                    for (int k = 0; k < 3; ++k) {
                        // Drawn into variables first: C++ does not fix the order in which
                        // arguments are evaluated, so two draws inside the call could swap x and y
                        // between compilers.
                        const int a = rng.next();
                        const int b = rng.next();
                        // The remainder gives a fraction below 1 that keeps the tree 0.8 from the
                        // block's edges. For a = 12345 and a width of 4 it is 0.2345 * 2.4 = 0.56,
                        // so x is h + 1.36.
                        city.objects.push_back(treeAt(h + 0.8 + (a % 10000) / 10000.0 * (width - 1.6),
                                                      p + 0.8 + (b % 10000) / 10000.0 * (depth - 1.6)));
                    }
                }
            }
            h = nextH;
        }
        p = q + 1.1;
    }

    // Puts one tree or lamp beside a street. The offset of about 2.2 falls on the pavement, which
    // runs from 1.45 to 2.6 off the centre line; alongY tells which coordinate it is added to.
    const auto furniture = [&](bool alongY, double line, double p) {
        const int u = rng.next();
        const bool plus = rng.next() % 2 == 1;
        if (u % 3 != 0) {
            const double off = plus ? 2.2 : -2.2;
            city.objects.push_back(alongY ? treeAt(line + off, p) : treeAt(p, line + off));
        } else {
            const double off = plus ? 2.25 : -2.25;
            const double x = alongY ? line + off : p;
            const double y = alongY ? p : line + off;
            city.objects.push_back(lampAt(x, y));
            // Lamps are listed a second time as plain points, so both lists must be filled
            // together.
            city.lamps.push_back({x, y});
        }
    };
    for (double X : xs) {
        for (double p = T + 2; p < B - 2; p += 4.5) {
            // Nothing is placed within 3.2 of a crossing street, which keeps its road and pavement
            // free. Skipped places use no draws.
            if (std::any_of(ys.begin(), ys.end(), [&](double Y) { return std::abs(p - Y) < 3.2; }))
                continue;
            furniture(true, X, p);
        }
    }
    for (double Y : ys) {
        for (double p = L + 2; p < R - 2; p += 4.5) {
            if (std::any_of(xs.begin(), xs.end(), [&](double X) { return std::abs(p - X) < 3.2; }))
                continue;
            furniture(false, Y, p);
        }
    }
    city.objects.push_back(lampAt(x0, y0));
    city.lamps.push_back({x0, y0});
    city.objects.push_back(lampAt(x1, y0));
    city.lamps.push_back({x1, y0});

    // Counted in 64 bits because seed * 31 may not fit an int. Seed 2 starts at 62, so the first
    // car gets 79 and the next 96.
    std::int64_t counter = static_cast<std::int64_t>(seed) * 31;
    // Puts three cars on a track, one per third, each moved on by less than 3. On a track of 48
    // the second one with a = 5000 gets 16 + 1.5 = 17.5.
    const auto lane = [&](const Track &track) {
        const double step = track.length() / 3;
        for (int i = 0; i < 3; ++i) {
            counter += 17;
            const int u = rng.next();
            // The second draw happens only when the first did not already give kind 2.
            const int kind = u % 100 <= 11 ? 2 : (rng.next() % 100 < 18 ? 1 : 0);
            const int a = rng.next();
            const int b = rng.next();
            city.life.cars.push_back(Mover{track, i * step + (a % 10000) / 10000.0 * 3,
                                           1.6 + (b % 10000) / 10000.0 * 1.3, static_cast<int>(counter), kind});
        }
    };
    const auto walkLane = [&](const Track &track) {
        const double step = track.length() / 2;
        for (int i = 0; i < 2; ++i) {
            counter += 13;
            const int a = rng.next();
            const int b = rng.next();
            city.life.walkers.push_back(Mover{track, i * step + (a % 10000) / 10000.0 * 4,
                                              0.55 + (b % 10000) / 10000.0 * 0.5, static_cast<int>(counter), 0});
        }
    };
    // Each street has two lanes, 0.75 to either side of its centre line, with the ends swapped so
    // that they run in opposite directions. Eight lanes give 24 cars.
    for (double X : xs) {
        lane({X + 0.75, T, X + 0.75, B});
        lane({X - 0.75, B, X - 0.75, T});
    }
    for (double Y : ys) {
        lane({L, Y + 0.75, R, Y + 0.75});
        lane({R, Y - 0.75, L, Y - 0.75});
    }
    // Walkers keep 2.05 from the centre line, on the pavement, and again go opposite ways on the
    // two sides.
    for (double X : xs) {
        walkLane({X - 2.05, T, X - 2.05, B});
        walkLane({X + 2.05, B, X + 2.05, T});
    }
    for (double Y : ys) {
        walkLane({L, Y - 2.05, R, Y - 2.05});
        walkLane({R, Y + 2.05, L, Y + 2.05});
    }
    // Two more walkers cross the inner rectangle near its y1 side, in opposite directions. Their
    // values are fixed and use no draws.
    city.life.walkers.push_back(Mover{{x0 + 0.6, y1 - 0.3, x1 - 0.6, y1 - 0.3}, 4, 0.5, static_cast<int>(counter + 1), 0});
    city.life.walkers.push_back(Mover{{x1 - 0.6, y1 - 1.1, x0 + 0.6, y1 - 1.1}, 9, 0.45, static_cast<int>(counter + 2), 0});
    return city;
}

// Collects the lights in the order of the objects; only some tall buildings carry one, so the
// result may be empty.
std::vector<std::array<double, 3>> CityBuild::lights() const
{
    std::vector<std::array<double, 3>> out;
    for (const CityObject &o : objects) {
        if (o.light)
            out.push_back(*o.light);
    }
    return out;
}
