/*
 * Projects grid points to the canvas and turns or moves solids and floor rectangles. Turning is
 * done as repeated clockwise quarter turns, each of which swaps the sides of the enclosing box.
 * Screen faces are projected from a solid's current position and front, so turn and move it before
 * asking for its quad.
 */
#include "core/iso/prim.h"

#include <utility>

QString toText(PrimShape shape)
{
    static const char *const names[] = {"box", "cyl", "sphere"};
    return QStringLiteral("PrimShape.") + QLatin1String(names[static_cast<int>(shape)]);
}

QString toText(PrimRole role)
{
    static const char *const names[] = {"normal", "screen", "led", "glass"};
    return QStringLiteral("PrimRole.") + QLatin1String(names[static_cast<int>(role)]);
}

// One cell along x moves a point by (32, 16), one along y by (-32, 16), and one unit up by (0,
// -36).
QPointF isoProject(double x, double y, double z)
{
    return QPointF((x - y) * 32.0, (x + y) * 16.0 - z * 36.0);
}

std::optional<std::array<QPointF, 4>> Prim::screenQuad() const
{
    if (role != PrimRole::screen || shape != PrimShape::box)
        return std::nullopt;
    // Only fronts towards +y or +x face the viewer. A builder's front (0, 1) becomes (-1, 0), (0,
    // -1) and (1, 0) after one, two and three turns, so it shows at none and at three.
    if (fy > 0.5) {
        const double fy0 = y + d;
        return std::array<QPointF, 4>{isoProject(x, fy0, z + h), isoProject(x + w, fy0, z + h),
                                      isoProject(x + w, fy0, z), isoProject(x, fy0, z)};
    }
    if (fx > 0.5) {
        const double fx0 = x + w;
        return std::array<QPointF, 4>{isoProject(fx0, y, z + h), isoProject(fx0, y + d, z + h),
                                      isoProject(fx0, y + d, z), isoProject(fx0, y, z)};
    }
    return std::nullopt;
}

Prim Prim::moved(double dx, double dy) const
{
    Prim p = *this;
    p.x += dx;
    p.y += dy;
    return p;
}

// In a box 44 deep, the rectangle (0, 0, 2, 1) becomes (43, 0, 1, 2).
IsoRect quarterTurn(const IsoRect &r, double boxD)
{
    return IsoRect{boxD - r.y - r.d, r.x, r.d, r.w};
}

IsoRect toView(const IsoRect &r, int turns)
{
    IsoRect out = r;
    double boxD = isoGridH;
    double boxW = isoGridW;
    for (int i = 0; i < (turns & 3); ++i) {
        out = quarterTurn(out, boxD);
        // The next turn needs the depth of the box as already turned: 44 first, then 64.
        std::swap(boxW, boxD);
    }
    return out;
}

Prims rotatePrims(const Prims &prims, int turns, double boxW, double boxD)
{
    const int n = turns & 3;
    if (n == 0)
        return prims;
    Prims out = prims;
    for (Prim &p : out) {
        double bw = boxW;
        double bd = boxD;
        for (int i = 0; i < n; ++i) {
            // Both new coordinates are taken before the swap, since x needs the old depth.
            const double x = bd - p.y - p.d;
            const double y = p.x;
            std::swap(p.w, p.d);
            p.x = x;
            p.y = y;
            const double fx = -p.fy;
            p.fy = p.fx;
            p.fx = fx;
            std::swap(bw, bd);
        }
    }
    return out;
}

Prims movePrims(Prims prims, double dx, double dy)
{
    for (Prim &p : prims) {
        p.x += dx;
        p.y += dy;
    }
    return prims;
}
