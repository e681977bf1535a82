/*
 * Turns a painting's stored rotation and size into a list of boxes hung on one face of a wall. The
 * rotation number splits into a design and a side, while the run's length and the wall height fix
 * the picture's width and height. A switch then emits the boxes of the chosen design through one
 * local helper, which maps wall-face coordinates to floor axes. Details reach further out from the
 * wall than the backing they lie on, so a new detail needs a greater depth than what it covers.
 */
#include "core/iso/painting_prims.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QString paintingDesignName(int design)
{
    static const char *const names[paintingDesignCount] = {
        "منظره",
        "انتزاعی عمودی",
        "حلقهٔ نئونی",
        "پوستر بازی",
        "پاپآرت",
        "رعد نئونی",
        "قلب پیکسلی",
        "خط افق شهر",
    };
    // The mask wraps any number into the table, so 8 gives entry 0 and -1 gives entry 7.
    return QString::fromUtf8(names[design & 7]);
}

int paintingDesign(int rot)
{
    // For rot 13 (binary 1101) the design is 6 and the side is 1.
    return (rot >> 1) & 7;
}

int paintingSide(int rot)
{
    return rot & 1;
}

Prims paintingPrims(const FloorItem &item, const IsoStyle &style)
{
    const double H = style.wallHeight;
    Prims out;
    if (H < 1)
        return out;
    // The stored w and d decide the axis, not rot, whose bits are taken by side and design. A 1 x
    // 1 painting counts as horizontal.
    const bool horizontal = item.w >= item.d;
    const double L = horizontal ? item.w : item.d;
    const int design = paintingDesign(item.rot);
    const int side = paintingSide(item.rot);
    // The lower edge hangs at 38% of the wall height. The limit o is what remains above it less
    // 0.1, so a picture of height o ends 0.1 below the wall's top.
    const double z0 = 0.38 * H;
    // A margin t of 0.15 stays free at both ends of the run: with L = 2 the picture is 1.7 wide
    // and spans 0.15 to 1.85.
    const double m = L - 0.3;
    const double t = 0.15;
    const double o = 0.62 * H - 0.1;
    // The picture's height: tall for design 1, square where space allows for 2, 4 and 6, wide for
    // the rest. With L = 1 and H = 2 these give 0.945, 0.7 and 0.434. Each branch is capped by o,
    // which keeps the picture below the wall's top.
    double a = 0;
    if (design == 1)
        a = std::min(1.35 * m, o);
    else if (design == 2 || design == 4 || design == 6)
        a = std::min(m, std::min(o, 0.9));
    else
        a = std::min(std::max(0.62 * m, 0.35), std::min(o, 0.9));
    // The inner picture is inset by 0.06 on every side, which leaves the backing visible as a
    // frame.
    const double u = t + 0.06;
    const double iw = m - 0.12;
    const double ih = a - 0.12;

    // p along the run, q above z0, s x r on the wall face, depth out of it.
    const auto part = [&](double p, double q, double s, double r, quint32 color, double depth,
                          PrimRole role = PrimRole::normal) {
        // The two sides mirror each other about the middle of the cell. At depth 0.05 side 0 fills
        // 0.64 to 0.69 and side 1 fills 0.31 to 0.36; subtracting the depth makes deeper parts
        // grow outward on side 1 too.
        const double face = side == 0 ? 0.64 : 0.36 - depth;
        if (horizontal)
            out.push_back(prim(p, face, z0 + q, s, depth, r, color, role));
        else
            out.push_back(prim(face, p, z0 + q, depth, s, r, color, role));
    };
    constexpr PrimRole led = PrimRole::led;

    switch (design) {
    case 0:
        part(t, 0, m, a, 0xFF3B2A1E, 0.05);
        part(u, 0.06, iw, ih, 0xFF60A5FA, 0.065);
        part(u, 0.06, iw, 0.3 * ih, 0xFFF59E0B, 0.07);
        part(u + 0.06 * iw, 0.06, 0.4 * iw, 0.5 * ih, 0xFF4C1D95, 0.08);
        part(u + 0.4 * iw, 0.06, 0.46 * iw, 0.36 * ih, 0xFF6D28D9, 0.085);
        // Both width and height come from ih, so this part stays square however long the run is.
        part(u + 0.7 * iw, 0.6 * ih + 0.06, 0.22 * ih, 0.22 * ih, 0xFFFDE68A, 0.075, led);
        break;
    case 1:
        part(t, 0, m, a, 0xFFF1F5F9, 0.05);
        // The four panels leave gaps of 0.05 iw and 0.04 ih, through which the pale backing shows
        // as dividing lines.
        part(u, 0.06, 0.55 * iw, 0.5 * ih, 0xFFEF4444, 0.07);
        part(u + 0.6 * iw, 0.06, 0.4 * iw, 0.3 * ih, 0xFF3B82F6, 0.07);
        part(u + 0.6 * iw, 0.34 * ih + 0.06, 0.4 * iw, 0.66 * ih, 0xFFFACC15, 0.07);
        part(u, 0.54 * ih + 0.06, 0.55 * iw, 0.46 * ih, 0xFF111827, 0.07);
        part(u + 0.12 * iw, 0.68 * ih + 0.06, 0.3 * iw, 0.14 * ih, 0xFFF8FAFC, 0.08);
        break;
    case 2: {
        const double R = 0.45 * std::min(a, m);
        // Fourteen small boxes centred on a circle, hence the shift by half their 0.09 size. The
        // count is even, so the two colours still alternate where the ring closes.
        for (int i = 0; i < 14; ++i) {
            const double th = 2 * std::numbers::pi * i / 14;
            part(t + m / 2 + R * std::cos(th) - 0.045, a / 2 + R * std::sin(th) - 0.045, 0.09, 0.09,
                 i % 2 ? 0xFF22D3EE : 0xFFEC4899, 0.05, led);
        }
        part(t + m / 2 - 0.06, a / 2 - 0.06, 0.12, 0.12, 0xFFFDE68A, 0.05, led);
        break;
    }
    case 3:
        part(t, 0, m, a, 0xFF0B0D12, 0.05);
        part(u, 0.06, iw, ih, 0xFF4C1D95, 0.065);
        part(u, 0.06, iw, 0.4 * ih, 0xFF7C3AED, 0.07);
        part(u + 0.22 * iw, 0.42 * ih + 0.06, 0.56 * iw, 0.28 * ih, 0xFFE5E7EB, 0.09);
        // The next three details use depth 0.1 to stand out from the 0.09 deep body beneath them.
        part(u + 0.3 * iw, 0.5 * ih + 0.06, 0.1 * iw, 0.12 * ih, 0xFF111827, 0.1);
        part(u + 0.6 * iw, 0.5 * ih + 0.06, 0.07 * iw, 0.1 * ih, 0xFFEF4444, 0.1, led);
        part(u + 0.7 * iw, 0.56 * ih + 0.06, 0.07 * iw, 0.1 * ih, 0xFF22C55E, 0.1, led);
        part(u + 0.1 * iw, 0.1 * ih + 0.06, 0.8 * iw, 0.1 * ih, 0xFF22D3EE, 0.075, led);
        break;
    case 4: {
        // Two quarters and the 0.04 gap between them add up to exactly iw, and likewise to ih.
        const double qw = iw / 2 - 0.02;
        const double qh = ih / 2 - 0.02;
        part(t, 0, m, a, 0xFFF8FAFC, 0.05);
        part(u, 0.06, qw, qh, 0xFFEC4899, 0.07);
        part(u + qw + 0.04, 0.06, qw, qh, 0xFF22D3EE, 0.07);
        part(u, qh + 0.1, qw, qh, 0xFFFACC15, 0.07);
        part(u + qw + 0.04, qh + 0.1, qw, qh, 0xFF8B5CF6, 0.07);
        part(u + iw / 2 - 0.05, ih / 2 + 0.01, 0.1, 0.1, 0xFF111827, 0.08);
        break;
    }
    case 5: {
        // Corner points of the bolt from top to bottom, as fractions of width and height. Each of
        // the three segments is drawn as six squares with both ends included, so neighbouring
        // segments meet at the corners.
        const double px[] = {0.55, 0.4, 0.58, 0.38};
        const double py[] = {0.92, 0.62, 0.58, 0.08};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j <= 5; ++j) {
                const double fx = px[i] + (px[i + 1] - px[i]) * j / 5;
                const double fy = py[i] + (py[i + 1] - py[i]) * j / 5;
                part(t + fx * m - 0.05, fy * a - 0.05, 0.1, 0.1, i == 1 ? 0xFFF59E0B : 0xFFFACC15, 0.05, led);
            }
        }
        break;
    }
    case 6: {
        static const char *const rows[] = {"0110110", "1111111", "1111111", "0111110", "0011100", "0001000"};
        // The cell size is the largest that fits 7 columns and 6 rows. With a = 0.9 and m = 1.7 it
        // is 0.15, and the 1.05 wide figure is centred by an offset of 0.325.
        const double c = std::min(a / 6, m / 7);
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 7; ++j) {
                if (rows[i][j] != '1')
                    continue;
                // Row 0 of the bitmap is the top, so the row index is flipped to count upward from
                // z0. The factor 0.95 leaves a thin gap between cells.
                part(t + (m - 7 * c) / 2 + j * c, (5 - i) * c + (a - 6 * c) / 2, 0.95 * c, 0.95 * c,
                     i == 1 && j == 1 ? 0xFFFDA4AF : 0xFFEF4444, 0.045, led);
            }
        }
        break;
    }
    // Design 7, the one value of the masked range without a case of its own.
    default: {
        static const double hi[] = {0.5, 0.8, 0.35, 0.95, 0.6, 0.75, 0.42};
        part(t, 0, m, a, 0xFF111827, 0.05);
        part(u, 0.06, iw, ih, 0xFF1E1B4B, 0.065);
        part(u + 0.78 * iw, 0.66 * ih + 0.06, 0.2 * ih, 0.2 * ih, 0xFFFDE68A, 0.07, led);
        // Seven bars at a step of 0.135 iw; the last one ends at 0.95 iw, inside the picture.
        for (int i = 0; i < 7; ++i)
            part(u + (0.135 * i + 0.02) * iw, 0.06, 0.12 * iw, 0.85 * hi[i] * ih, 0xFF312E81, 0.08);
        for (int i = 0; i < 7; ++i)
            part(u + (0.135 * i + 0.05) * iw, 0.5 * hi[i] * ih + 0.06, 0.04 * iw, 0.06 * ih, 0xFFFDE68A, 0.09, led);
        break;
    }
    }
    return out;
}
