/*
 * Turns one floor item into the list of coloured solids that draw it in hall space. The parts are
 * first laid out in the item's own frame, with x and y measured from its corner and z upward from
 * the floor. The public prims functions then turn that list where the kind allows it and shift it
 * to the item's grid cell. The wall net decides how far walls reach towards their neighbours and
 * which way a door faces, so it has to hold the neighbouring items before the call. Nothing is
 * remembered between calls.
 */
#include "core/iso/item_prims.h"

#include "core/iso/painting_prims.h"

#include <algorithm>

namespace {

constexpr PrimRole kLed = PrimRole::led;
constexpr PrimShape kCyl = PrimShape::cyl;
constexpr PrimShape kSphere = PrimShape::sphere;

// Draws a run as a thin strip down the middle of its cells, then adds short stubs sideways
// wherever the net has a neighbour beside a cell. Runs at right angles thus meet at the shared
// cell edge, each looking only at the net and not at the other's shape.
void wallPrims(Prims &out, const FloorItem &item, double H, const WallNet &net)
{
    const bool glass = item.kind == ItemKind::glass;
    const double a = glass ? 0.2 : 0.28;
    // The gap on either side of the strip, (1 - 0.28) / 2 = 0.36 of a cell for a wall and 0.4 for
    // glass. It is also the length of a stub.
    const double f = (1 - a) / 2;
    // A single cell counts as horizontal: its ends are looked up along x and its sides along y.
    const bool horizontal = item.w >= item.d;
    const int n = horizontal ? item.w : item.d;
    const bool before = horizontal ? net.has(item.gx - 1, item.gy) : net.has(item.gx, item.gy - 1);
    const bool after = horizontal ? net.has(item.gx + item.w, item.gy) : net.has(item.gx, item.gy + item.d);
    // An end with a neighbour runs to the cell edge, a free end stops f short of it. A wall of
    // three cells standing alone starts at 0.36 and is 2.28 long; with a neighbour before it, it
    // starts at 0 and is 2.64 long.
    const double g = before ? 0 : f;
    const double L = n - (after ? 0 : f) - g;

    struct Layer
    {
        double bottom, top;
        quint32 color;
        PrimRole role;
    };
    const double plinthTop = glass ? 0.06 : 0.12;
    // Each layer starts where the one below ends, and the cap lies on top of H, so a wall of
    // height 1.5 reaches 1.55.
    const Layer layers[] = {
        {0, plinthTop, 0xFF5B6784, PrimRole::normal},
        {plinthTop, H, glass ? 0xFF9EDBFFu : colorOr(item, 0xFFB4C0D6), glass ? PrimRole::glass : PrimRole::normal},
        {H, H + 0.05, glass ? 0xFFCBD5E1u : 0xFFE2E8F0u, PrimRole::normal},
    };
    // A damaged row may claim a run longer than the grid: no cell past it has
    // a neighbour in the net.
    const int cells = std::clamp(n, 0, isoGridW);
    for (const Layer &l : layers) {
        const double h = l.top - l.bottom;
        if (horizontal)
            out.push_back(prim(g, f, l.bottom, L, a, h, l.color, l.role));
        else
            out.push_back(prim(f, g, l.bottom, a, L, h, l.color, l.role));
        // Stubs repeat the height, colour and role of the layer so that plinth, body and cap
        // continue around a corner. The test is made per cell because a long run may have
        // neighbours beside only some of its cells.
        for (int j = 0; j < cells; ++j) {
            if (horizontal) {
                if (net.has(item.gx + j, item.gy - 1))
                    out.push_back(prim(j + f, 0, l.bottom, a, f, h, l.color, l.role));
                if (net.has(item.gx + j, item.gy + 1))
                    out.push_back(prim(j + f, 1 - f, l.bottom, a, f, h, l.color, l.role));
            } else {
                if (net.has(item.gx - 1, item.gy + j))
                    out.push_back(prim(0, j + f, l.bottom, f, a, h, l.color, l.role));
                if (net.has(item.gx + 1, item.gy + j))
                    out.push_back(prim(1 - f, j + f, l.bottom, f, a, h, l.color, l.role));
            }
        }
    }
}

// Lays out the 2 x 2 workplace shared by the cashier and the office desk, with the table at low y
// and the chair at high y. The item's colour reaches just the two light strips; the other colours
// depend on the kind alone.
void deskPrims(Prims &out, const FloorItem &item)
{
    const bool cashier = item.kind == ItemKind::cashier;
    out.push_back(prim(0, 0, 0, 2, 2, 0.015, cashier ? 0xFF14201A : 0xFF241B12));
    out.push_back(prim(0.18, 0.2, 0, 0.08, 0.7, 0.46, 0xFF121620));
    out.push_back(prim(1.74, 0.2, 0, 0.08, 0.7, 0.46, 0xFF121620));
    // The top spans z 0.46 to 0.53, so the things lying on it start at 0.53. Changing its height
    // means moving them as well.
    out.push_back(prim(0.1, 0.15, 0.46, 1.8, 0.8, 0.07, cashier ? 0xFF3B2F1E : 0xFF6B4423));
    const quint32 light = colorOr(item, cashier ? 0xFF16A34A : 0xFFF59E0B);
    out.push_back(prim(0.1, 0.95, 0.5, 1.8, 0.02, 0.03, light, kLed));
    if (cashier) {
        out.push_back(prim(0.55, 0.42, 0.53, 0.5, 0.26, 0.03, 0xFF11141B));
        out.push_back(prim(0.74, 0.52, 0.56, 0.1, 0.08, 0.3, 0xFF11141B));
        out.push_back(prim(0.3, 0.5, 0.84, 0.95, 0.08, 0.52, 0xFF0B0D12));
        // The lit face starts where the casing ends, at y 0.5 + 0.08 = 0.58, and is inset by 0.03
        // all round so that the casing shows as a frame.
        out.push_back(prim(0.33, 0.58, 0.87, 0.89, 0.02, 0.46, 0xFF15803D, PrimRole::screen));
        out.push_back(prim(1.25, 0.3, 0.53, 0.3, 0.28, 0.06, 0xFF16A34A));
        out.push_back(prim(1.3, 0.55, 0.56, 0.2, 0.02, 0.02, 0xFFBBF7D0, kLed));
        out.push_back(prim(1.6, 0.3, 0.53, 0.28, 0.28, 0.14, 0xFFF3F5F9));
        out.push_back(prim(1.68, 0.4, 0.67, 0.12, 0.1, 0.16, 0xFFF8FAFC));
        out.push_back(prim(1.65, 0.7, 0.53, 0.18, 0.2, 0.08, 0xFF111827));
        out.push_back(prim(1.68, 0.72, 0.61, 0.12, 0.08, 0.01, 0xFF22D3EE, kLed));
    } else {
        out.push_back(prim(0.15, 0.5, 0.84, 0.72, 0.08, 0.5, 0xFF0B0D12));
        out.push_back(prim(0.18, 0.58, 0.87, 0.66, 0.02, 0.44, 0xFF1D4ED8, PrimRole::screen));
        out.push_back(prim(0.93, 0.5, 0.84, 0.72, 0.08, 0.5, 0xFF0B0D12));
        out.push_back(prim(0.96, 0.58, 0.87, 0.66, 0.02, 0.44, 0xFF7C3AED, PrimRole::screen));
        out.push_back(prim(0.5, 0.42, 0.53, 0.5, 0.26, 0.03, 0xFF11141B));
        out.push_back(prim(0.65, 0.5, 0.56, 0.1, 0.08, 0.28, 0xFF11141B));
        out.push_back(prim(1.45, 0.3, 0.53, 0.32, 0.4, 0.04, 0xFFF3F5F9));
        out.push_back(prim(1.5, 0.34, 0.57, 0.32, 0.4, 0.04, 0xFFE2E8F0));
        out.push_back(prim(1.78, 0.28, 0.53, 0.12, 0.12, 0.1, 0xFF7C4A2D, PrimRole::normal, kCyl));
        out.push_back(prim(1.75, 0.25, 0.6, 0.18, 0.18, 0.18, 0xFF16A34A, PrimRole::normal, kSphere));
        out.push_back(prim(0.15, 0.3, 0.53, 0.16, 0.16, 0.04, 0xFF11141B, PrimRole::normal, kCyl));
        out.push_back(prim(0.21, 0.36, 0.57, 0.04, 0.04, 0.3, 0xFF11141B, PrimRole::normal, kCyl));
        out.push_back(prim(0.13, 0.25, 0.86, 0.2, 0.1, 0.05, 0xFF11141B));
        out.push_back(prim(0.16, 0.28, 0.82, 0.14, 0.04, 0.02, 0xFFFDE68A, kLed));
        out.push_back(prim(0.55, 0.9, 0.53, 0.5, 0.04, 0.07, 0xFFF5D08A));
    }
    out.push_back(prim(0.45, 0.68, 0.53, 0.8, 0.22, 0.025, 0xFF171B24));
    out.push_back(prim(0.47, 0.7, 0.555, 0.76, 0.18, 0.008, light, kLed));
    out.push_back(prim(1.3, 0.72, 0.53, 0.1, 0.14, 0.03, 0xFF11141B));
    // The base has to stay under the seat added below: the seat's middle is 0.45 + 0.7 / 2 = 0.8
    // in x and 1.16 + 0.62 / 2 = 1.47 in y. The column ends at 0.085 + 0.175 = 0.26, the height at
    // which the seat begins.
    const Prims chair = officeChairPrims(1.47);
    out.insert(out.end(), chair.begin(), chair.end());
    const quint32 seat = cashier ? 0xFF0E7490 : 0xFF1F2937;
    out.push_back(prim(0.45, 1.16, 0.26, 0.7, 0.62, 0.1, seat));
    out.push_back(prim(0.4, 1.25, 0.36, 0.06, 0.42, 0.06, 0xFF11141B));
    out.push_back(prim(1.14, 1.25, 0.36, 0.06, 0.42, 0.06, 0xFF11141B));
    out.push_back(prim(0.45, 1.74, 0.3, 0.7, 0.1, 0.8, seat));
    out.push_back(prim(0.55, 1.74, 1.04, 0.5, 0.1, 0.18, cashier ? 0xFF67E8F9 : 0xFFF5D08A));
}

// Builds the item unturned and with its corner at (0, 0). Parts written with W or D stretch with
// the item, parts given in plain numbers keep their size. A zone yields an empty list.
Prims localPrims(const FloorItem &item, const IsoStyle &style, const WallNet &net)
{
    const double W = item.w;
    const double D = item.d;
    const double H = style.wallHeight;
    Prims out;
    switch (item.kind) {
    case ItemKind::wall:
    case ItemKind::glass:
        wallPrims(out, item, H, net);
        break;
    case ItemKind::door:
        // Posts and lintel follow the wall height so that the door lines up with the walls: at
        // 0.45 the lintel spans 0.29 to 0.45. The frame is laid along x here, and prims chooses
        // its turn from the neighbours.
        out.push_back(prim(0, 0.36, 0, 0.14, 0.28, H, 0xFFE2E8F0));
        out.push_back(prim(0.86, 0.36, 0, 0.14, 0.28, H, 0xFFE2E8F0));
        out.push_back(prim(0, 0.36, H - 0.16, 1, 0.28, 0.16, 0xFFE2E8F0));
        out.push_back(prim(0.14, 0.45, 0, 0.72, 0.1, 0.02, colorOr(item, 0xFF22D3EE), kLed));
        break;
    case ItemKind::zone:
        break;
    case ItemKind::table:
        // Legs are 0.08 wide, so starting at W - 0.2 leaves the same margin of 0.12 at the far
        // side as at the near one.
        for (double lx : {0.12, W - 0.2}) {
            for (double ly : {0.12, D - 0.2})
                out.push_back(prim(lx, ly, 0, 0.08, 0.08, 0.5, 0xFF121620));
        }
        out.push_back(prim(0.05, 0.05, 0.5, W - 0.1, D - 0.1, 0.08, colorOr(item, 0xFF8B5E3C)));
        break;
    case ItemKind::chair: {
        const quint32 c = colorOr(item, 0xFF334155);
        out.push_back(prim(0.25, 0.25, 0, 0.1, 0.1, 0.25, 0xFF121620));
        out.push_back(prim(0.15, 0.2, 0.25, 0.7, 0.7, 0.1, c));
        out.push_back(prim(0.15, 0.82, 0.3, 0.7, 0.1, 0.65, c));
        break;
    }
    case ItemKind::sofa: {
        const quint32 c = colorOr(item, 0xFF5B4B8A);
        // The sofa stretches in width only. The far armrest starts at W - 0.21 and is 0.16 wide,
        // which ends it 0.05 from the edge, flush with the body.
        out.push_back(prim(0.05, 0.1, 0, W - 0.1, 0.85, 0.34, c));
        out.push_back(prim(0.05, 0.1, 0.34, W - 0.1, 0.24, 0.5, c));
        out.push_back(prim(0.05, 0.1, 0.34, 0.16, 0.85, 0.24, c));
        out.push_back(prim(W - 0.21, 0.1, 0.34, 0.16, 0.85, 0.24, c));
        break;
    }
    case ItemKind::counter: {
        const quint32 body = colorOr(item, 0xFF1F2937);
        // The direction is settled by the longer side. The light strip goes to the high-y face of
        // a counter along x and to the high-x face of one along y.
        if (item.w >= item.d) {
            out.push_back(prim(0, 0.1, 0, W, 0.8, 0.78, body));
            out.push_back(prim(0, 0.04, 0.78, W, 0.92, 0.07, 0xFFE2E8F0));
            out.push_back(prim(0.05, 0.9, 0.12, W - 0.1, 0.02, 0.04, 0xFF22D3EE, kLed));
        } else {
            out.push_back(prim(0.1, 0, 0, 0.8, D, 0.78, body));
            out.push_back(prim(0.04, 0, 0.78, 0.92, D, 0.07, 0xFFE2E8F0));
            out.push_back(prim(0.9, 0.05, 0.12, 0.02, D - 0.1, 0.04, 0xFF22D3EE, kLed));
        }
        break;
    }
    case ItemKind::tv:
        out.push_back(prim(0.55, 0.3, 0, 0.9, 0.3, 0.05, 0xFF11141B));
        out.push_back(prim(0.9, 0.42, 0.05, 0.2, 0.1, 0.25, 0xFF11141B));
        // The panel widens with W while the foot keeps x 0.55 to 1.45, which is centred under it
        // at a width of 2.
        out.push_back(prim(0.1, 0.4, 0.3, W - 0.2, 0.1, 0.78, 0xFF0B0D12));
        out.push_back(prim(0.14, 0.5, 0.34, W - 0.28, 0.02, 0.7, 0xFF1D4ED8, PrimRole::screen));
        break;
    case ItemKind::fridge:
        out.push_back(prim(0.1, 0.1, 0, 0.8, 0.8, 1.35, colorOr(item, 0xFFE5E7EB)));
        out.push_back(prim(0.1, 0.9, 0.7, 0.8, 0.015, 0.025, 0xFF94A3B8));
        out.push_back(prim(0.74, 0.9, 0.9, 0.06, 0.03, 0.3, 0xFF64748B));
        out.push_back(prim(0.18, 0.9, 1.05, 0.3, 0.015, 0.18, 0xFF22D3EE, kLed));
        break;
    case ItemKind::drinkFridge: {
        static const quint32 bottles[] = {0xFFEF4444, 0xFFF59E0B, 0xFF22C55E, 0xFF3B82F6, 0xFFEC4899};
        out.push_back(prim(0.1, 0.1, 0, 0.8, 0.8, 1.5, 0xFF1F2937));
        out.push_back(prim(0.07, 0.07, 1.5, 0.86, 0.86, 0.07, 0xFF111827));
        out.push_back(prim(0.15, 0.9, 0.12, 0.7, 0.012, 1.22, 0xFFBAE6FD, kLed));
        // Three rows of four bottles. The factor 2 shifts the colours from row to row: row 0 takes
        // entries 0 1 2 3, row 1 takes 2 3 4 0 and row 2 takes 4 0 1 2, so a bottle never matches
        // the one directly above it.
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 4; ++k)
                out.push_back(prim(0.2 + 0.15 * k, 0.915, 0.22 + 0.38 * j, 0.1, 0.03, 0.26, bottles[(2 * j + k) % 5]));
        }
        // The shelves share the row step of 0.38 with the bottles. The first shelf ends at 0.205,
        // just under the bottles at 0.22, so both loops have to change together.
        for (int j = 0; j < 3; ++j)
            out.push_back(prim(0.15, 0.91, 0.18 + 0.38 * j, 0.7, 0.02, 0.025, 0xFF94A3B8));
        const quint32 light = colorOr(item, 0xFF22D3EE);
        out.push_back(prim(0.14, 0.9, 1.4, 0.72, 0.015, 0.06, light, kLed));
        out.push_back(prim(0.9, 0.2, 0.3, 0.015, 0.6, 0.9, light, kLed));
        break;
    }
    case ItemKind::plant:
        out.push_back(prim(0.28, 0.28, 0, 0.44, 0.44, 0.32, 0xFF7C4A2D, PrimRole::normal, kCyl));
        out.push_back(prim(0.2, 0.2, 0.3, 0.6, 0.6, 0.6, 0xFF16A34A, PrimRole::normal, kSphere));
        out.push_back(prim(0.12, 0.34, 0.5, 0.42, 0.42, 0.42, 0xFF22C55E, PrimRole::normal, kSphere));
        out.push_back(prim(0.46, 0.3, 0.55, 0.4, 0.4, 0.4, 0xFF15803D, PrimRole::normal, kSphere));
        break;
    case ItemKind::bin:
        out.push_back(prim(0.28, 0.28, 0, 0.44, 0.44, 0.52, colorOr(item, 0xFF64748B), PrimRole::normal, kCyl));
        out.push_back(prim(0.275, 0.275, 0.2, 0.45, 0.45, 0.1, 0xFF22C55E, PrimRole::normal, kCyl));
        out.push_back(prim(0.25, 0.25, 0.52, 0.5, 0.5, 0.06, 0xFF334155, PrimRole::normal, kCyl));
        out.push_back(prim(0.4, 0.4, 0.55, 0.2, 0.2, 0.2, 0xFFF8FAFC, PrimRole::normal, kSphere));
        out.push_back(prim(0.46, 0.34, 0.58, 0.14, 0.14, 0.14, 0xFFE2E8F0, PrimRole::normal, kSphere));
        break;
    case ItemKind::ledStrip: {
        const quint32 light = colorOr(item, 0xFFE2E8F0);
        // Hangs at 62% of the wall height and so comes down with lowered walls: 0.93 at 1.5, 0.279
        // at 0.45.
        const double z = 0.62 * H;
        if (item.w >= item.d) {
            out.push_back(prim(0, 0.32, z, W, 0.36, 0.06, 0xFF1F2937));
            out.push_back(prim(0.02, 0.31, z + 0.06, W - 0.04, 0.38, 0.03, light, kLed));
        } else {
            out.push_back(prim(0.32, 0, z, 0.36, D, 0.06, 0xFF1F2937));
            out.push_back(prim(0.31, 0.02, z + 0.06, 0.38, D - 0.04, 0.03, light, kLed));
        }
        break;
    }
    case ItemKind::painting:
        return paintingPrims(item, style);
    case ItemKind::neon:
        out.push_back(prim(0.26, 0.26, 0, 0.48, 0.48, 0.06, 0xFF11141B, PrimRole::normal, kCyl));
        // The tube has a fixed length of 1.5 and, unlike the strip above, does not follow the wall
        // height.
        out.push_back(prim(0.43, 0.43, 0.06, 0.14, 0.14, 1.5, colorOr(item, 0xFFEC4899), kLed, kCyl));
        break;
    case ItemKind::cashier:
    case ItemKind::office:
        deskPrims(out, item);
        break;
    }
    return out;
}

} // namespace

const std::array<quint32, 8> &itemPalette()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // for callers.
    static const std::array<quint32, 8> palette = {0xFF7C5CFF, 0xFF22D3EE, 0xFFEC4899, 0xFF34D399,
                                                   0xFFF59E0B, 0xFFEF4444, 0xFF3B82F6, 0xFF94A3B8};
    return palette;
}

quint32 colorOr(const FloorItem &item, quint32 defaultColor)
{
    // Clamping before the lookup keeps color - 1 within 0..7: a stored 12 gives the last entry, a
    // stored -3 counts as 0 and gives the default.
    const int color = std::clamp(item.color, 0, 8);
    if (color == 0)
        return defaultColor;
    return itemPalette()[static_cast<std::size_t>(color - 1)];
}

Prims officeChairPrims(double cy)
{
    Prims out;
    out.push_back(prim(0.49, cy - 0.035, 0.05, 0.62, 0.07, 0.035, 0xFF11141B));
    out.push_back(prim(0.765, cy - 0.31, 0.05, 0.07, 0.62, 0.035, 0xFF11141B));
    out.push_back(prim(0.73, cy - 0.07, 0.085, 0.14, 0.14, 0.175, 0xFF1F2937, PrimRole::normal, kCyl));
    // Centres of the four castors relative to the column. Half their size, 0.045, is taken off
    // below because a primitive is placed by its corner.
    const double offsets[4][2] = {{-0.3, 0}, {0.3, 0}, {0, -0.3}, {0, 0.3}};
    for (const auto &o : offsets)
        out.push_back(prim(0.8 + o[0] - 0.045, cy + o[1] - 0.045, 0, 0.09, 0.09, 0.09, 0xFF0B0D12, PrimRole::normal,
                           kSphere));
    return out;
}

Prims prims(const FloorItem &item, const IsoStyle &style)
{
    WallNet net;
    net.add(item);
    return prims(item, style, net);
}

Prims prims(const FloorItem &item, const IsoStyle &style, const WallNet &net)
{
    // The parts are turned inside the footprint first and moved to the grid cell last, since the
    // turn is given only the width and depth and knows nothing of the cell.
    Prims local = localPrims(item, style, net);
    if (local.empty())
        return local;
    // Keeps the two low bits, so 5 becomes 1 and -1 becomes 3.
    int turns = item.rot & 3;
    if (item.kind == ItemKind::door) {
        // A door goes by its neighbours before its stored turn. Neighbours only along y give one
        // quarter turn; one along x gives none, even if there are others along y. With no
        // neighbour at all the stored turn stands.
        const bool v = net.has(item.gx, item.gy - 1) || net.has(item.gx, item.gy + 1);
        const bool h = net.has(item.gx - 1, item.gy) || net.has(item.gx + 1, item.gy);
        if (v && !h)
            turns = 1;
        else if (h)
            turns = 0;
    }
    // Kinds accepted by thin or fixedFootprint keep the direction localPrims gave them, so turns
    // has no effect on them here.
    if (!thin(item.kind) && !fixedFootprint(item.kind))
        local = rotatePrims(local, turns, item.w, item.d);
    return movePrims(std::move(local), static_cast<double>(item.gx), static_cast<double>(item.gy));
}
