/*
 * Turns the traffic's movers into drawable actors for a given moment. actorsAt finds each mover's
 * point with positionAt and hands it to carPrims or walkerPrims, which build boxes around that
 * point through piece. Nothing is stored between calls, so looks come from the mover's seed alone
 * and stay the same from frame to frame.
 */
#include "core/iso/city_life.h"

#include "core/iso/city_rng.h"

#include <cmath>

// A tie, a zero-length track included, counts as horizontal.
bool Track::horizontal() const
{
    return std::abs(x2 - x1) >= std::abs(y2 - y1);
}

int Track::direction() const
{
    if (horizontal())
        return x2 > x1 ? 1 : -1;
    return y2 > y1 ? 1 : -1;
}

double Track::length() const
{
    return std::hypot(x2 - x1, y2 - y1);
}

// The distance wraps at the track's end: length 10, offset 8, speed 2 and t 3 give 14, so the
// mover stands 4 along. A track without length pins it to the start and avoids dividing by zero.
std::pair<double, double> CityLife::positionAt(const Mover &mover, double t)
{
    const Track &k = mover.track;
    const double len = k.length();
    if (!(len > 0))
        return {k.x1, k.y1};
    double d = std::fmod(mover.offset + mover.speed * t, len);
    // fmod keeps the sign of its input, so -1 on a length of 10 becomes 9.
    if (d < 0)
        d += len;
    return {k.x1 + (k.x2 - k.x1) * d / len, k.y1 + (k.y2 - k.y1) * d / len};
}

namespace {

// A piece in the mover's frame: a along the track, b across it.
Prim piece(const Track &track, double x, double y, double a, double b, double z, double sa, double sb, double h,
           quint32 color, PrimRole role = PrimRole::normal)
{
    if (track.horizontal())
        return prim(x + a, y + b, z, sa, sb, h, color, role);
    return prim(x + b, y + a, z, sb, sa, h, color, role);
}

} // namespace

// Built as if driving towards growing a, centred on (x, y); the add helper mirrors the car for the
// other direction.
Prims CityLife::carPrims(const Mover &mover, double x, double y)
{
    static const quint32 bodies[] = {0xFFEF4444, 0xFF3B82F6, 0xFFFACC15, 0xFFE5E7EB, 0xFF22C55E,
                                     0xFFF97316, 0xFFA78BFA, 0xFF0EA5E9, 0xFF111827};
    Rng rng(mover.seed);
    // The bound must match the number of bodies.
    const quint32 body = bodies[rng.nextInt(9)];
    double Ln = 1.2, W = 0.62, H = 0.34;
    if (mover.kind == 1)
        Ln = 1.5, W = 0.7, H = 0.5;
    else if (mover.kind == 2)
        Ln = 2.4, W = 0.78, H = 0.62;
    const Track &k = mover.track;
    const bool back = k.direction() < 0;
    Prims out;
    const auto add = [&](double a, double b, double z, double sa, double sb, double h, quint32 c,
                         PrimRole role = PrimRole::normal) {
        // Mirroring a span swaps its ends, so the new near corner is -(a + sa): a headlight at
        // 0.56..0.61 moves to -0.61..-0.56.
        out.push_back(piece(k, x, y, back ? -(a + sa) : a, b, z, sa, sb, h, c, role));
    };
    add(-Ln / 2, -W / 2, 0.06, Ln, W, 0.55 * H, body);
    add(-0.2 * Ln, -W / 2 + 0.04, 0.55 * H + 0.06, 0.5 * Ln, W - 0.08, 0.5 * H, mover.kind == 2 ? body : 0xFF1F2937);
    // The glass is 0.02 wider than the cabin, so it shows as a band 0.01 proud of both sides.
    add(-0.17 * Ln, -W / 2 + 0.03, 0.55 * H + 0.12, 0.44 * Ln, W - 0.06, 0.32 * H, 0xFF93C5FD, PrimRole::glass);
    for (double a : {-0.32, 0.32}) {
        for (double s : {-1.0, 1.0})
            add(a * Ln - 0.1, s * (W / 2 - 0.03) - 0.04, 0, 0.2, 0.08, 0.14, 0xFF0B0D12);
    }
    for (double b : {-W / 2 + 0.05, W / 2 - 0.17})
        add(Ln / 2 - 0.04, b, 0.12, 0.05, 0.12, 0.07, 0xFFFDE68A, PrimRole::led);
    for (double b : {-W / 2 + 0.05, W / 2 - 0.17})
        add(-Ln / 2, b, 0.12, 0.04, 0.12, 0.07, 0xFFEF4444, PrimRole::led);
    if (mover.kind == 2) {
        // Bus windows start at -0.95, -0.43, 0.09 and 0.61, on the side with the larger b only.
        for (int i = 0; i < 4; ++i)
            add(-Ln / 2 + 0.25 + 0.52 * i, W / 2 - 0.02, 0.28, 0.36, 0.03, 0.2, 0xFFFDE68A, PrimRole::led);
    }
    return out;
}

Prims CityLife::walkerPrims(const Mover &mover, double x, double y, double t)
{
    static const quint32 skins[] = {0xFFF1C27D, 0xFFE0AC69, 0xFFC68642, 0xFF8D5524, 0xFFFFDBB4};
    static const quint32 shirts[] = {0xFF8B5CF6, 0xFF06B6D4, 0xFFF97316, 0xFF22C55E, 0xFFEC4899,
                                     0xFF3B82F6, 0xFFEF4444, 0xFFF8FAFC, 0xFFFACC15};
    static const quint32 trousers[] = {0xFF1E3A8A, 0xFF1F2937, 0xFF6B5B3E, 0xFF374151};
    Rng rng(mover.seed);
    // The draws share one generator, so reordering them recolours every walker.
    const quint32 skin = skins[rng.next() % 5];
    const quint32 shirt = shirts[rng.next() % 9];
    const quint32 legs = trousers[rng.nextInt(4)];
    // Gives 0..6 for negative seeds too (-3 becomes 4), so walkers do not all step in unison.
    const int phaseSeed = ((mover.seed % 7) + 7) % 7;
    const double swing = std::sin((t + phaseSeed) * 7);
    const Track &k = mover.track;
    Prims out;
    // The sign s puts the legs on opposite sides and swings them in opposite directions, at most
    // 0.08 from the centre.
    for (double s : {-1.0, 1.0})
        out.push_back(piece(k, x, y, 0.08 * s * swing - 0.045, 0.07 * s - 0.04, 0, 0.09, 0.08, 0.22, legs));
    out.push_back(piece(k, x, y, -0.07, -0.13, 0.22, 0.14, 0.26, 0.26, shirt));
    // Head and hair are centred on the point and equal in both directions, so they need no track
    // frame.
    out.push_back(prim(x - 0.075, y - 0.075, 0.5, 0.15, 0.15, 0.15, skin, PrimRole::normal, PrimShape::sphere));
    out.push_back(prim(x - 0.085, y - 0.085, 0.55, 0.17, 0.17, 0.17, 0xFF1F2937, PrimRole::normal, PrimShape::sphere));
    return out;
}

std::vector<CityActor> CityLife::actorsAt(double t) const
{
    std::vector<CityActor> out;
    out.reserve(cars.size() + walkers.size());
    for (const Mover &m : cars) {
        const auto [x, y] = positionAt(m, t);
        out.push_back(CityActor{carPrims(m, x, y), x, y});
    }
    for (const Mover &m : walkers) {
        const auto [x, y] = positionAt(m, t);
        out.push_back(CityActor{walkerPrims(m, x, y, t), x, y});
    }
    return out;
}
