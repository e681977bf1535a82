/*
 * Turns one guest's pose into a list of primitives, using nothing but the frame's fields, so equal
 * frames give equal figures. The time first yields three shared motion values: leg swing, vertical
 * bob and sideways sway. The figure is then laid out from the legs up, with clothing and head
 * chosen by kind, and arms and props by activity. Walking takes priority: a walking guest's
 * activity has no effect.
 */
#include "core/iso/npc_frame.h"

#include <cmath>

namespace {

struct Outfit
{
    quint32 shirt, trousers, hair;
};

// Rows follow the order of NpcKind, which is the index. Raising npcKindCount without adding a row
// still compiles and leaves the new kind with zero colours.
const Outfit &outfitOf(NpcKind kind)
{
    static const Outfit outfits[npcKindCount] = {
        {0xFFF8FAFC, 0xFF92400E, 0xFFB5D8F0}, {0xFFFACC15, 0xFF1E3A8A, 0xFF6B3A1E},
        {0xFF1F2937, 0xFF111827, 0xFF111827}, {0xFF4D5B3A, 0xFF6B5B3E, 0xFF3A2A1A},
        {0xFFF97316, 0xFF374151, 0xFF5B3A1E}, {0xFF9CA3AF, 0xFF6B7280, 0xFF6B7280},
    };
    return outfits[static_cast<int>(kind)];
}

} // namespace

Prims NpcFrame::prims() const
{
    constexpr PrimShape sphere = PrimShape::sphere;
    constexpr PrimShape cyl = PrimShape::cyl;
    constexpr PrimRole normal = PrimRole::normal;
    const double t = time;
    // Stride scales the swing from a quarter to full: 0 gives the factor 0.25, 0.5 gives 0.625 and
    // 1 gives 1, so the legs move even at the slowest walk.
    const double swing = walking ? std::sin(6.5 * t) * (0.75 * stride + 0.25) : 0;
    const bool dancing = !walking && activity == NpcActivity::dance;
    // Two terms add up: the bounce of the steps while walking, and either the dance hop or a slow
    // breath of 0.008. The abs keeps bounce and hop from pushing the body below its rest height.
    const double bob = (walking ? 0.025 * std::abs(std::sin(13 * t)) : 0) +
                       (dancing ? 0.07 * std::abs(std::sin(7 * t)) : 0.008 * std::sin(1.6 * t));
    const double sway = dancing ? 0.06 * std::sin(3.5 * t) : 0;
    const double s = kind == NpcKind::teen ? 0.9 : 1;
    const double legH = 0.34 * s;
    // Underside of the head, 0.84 at rest and 0.45 + 0.306 = 0.756 for the teen. Head parts are
    // placed from it, so they follow both scale and bob.
    const double top = 0.5 * s + legH + bob;
    // The head takes half of the sway and the torso 0.3 of it. At the full 0.06 that is 0.03
    // against 0.018, so a dancer leans instead of sliding.
    const double hx = 0.5 + 0.5 * sway;
    static const quint32 skins[] = {0xFFF1C27D, 0xFFE0AC69, 0xFFC68642, 0xFFFFDBB4};
    // The double remainder keeps the index in 0..3 for a negative variant as well: 5 gives 1, and
    // -1 gives 3.
    const quint32 skin = kind == NpcKind::robot       ? 0xFFD1D5DB
                         : kind == NpcKind::scientist ? 0xFFFFE0BD
                                                      : skins[((variant % 4) + 4) % 4];
    const Outfit &o = outfitOf(kind);

    Prims out;
    // The sign g picks the side and reverses the step, so the legs move against each other. Bob is
    // left out here to keep the feet on the floor while the body rises.
    for (double g : {-1.0, 1.0}) {
        out.push_back(prim(0.44 + 0.09 * g, 0.44 + 0.12 * g * swing, 0, 0.12, 0.12, legH, o.trousers));
        out.push_back(prim(0.435 + 0.09 * g, 0.40 + 0.12 * g * swing, 0, 0.13, 0.17, 0.06, 0xFF111827));
    }
    out.push_back(prim(0.32 + 0.3 * sway, 0.40, legH + bob, 0.36, 0.20, 0.5 * s, o.shirt));
    switch (kind) {
    case NpcKind::scientist:
        out.push_back(prim(0.30 + 0.3 * sway, 0.39, legH - 0.12 + bob, 0.40, 0.22, 0.14, o.shirt));
        out.push_back(prim(0.46, 0.385, legH - 0.10 + bob, 0.08, 0.01, 0.58, 0xFF93C5FD));
        break;
    case NpcKind::commando:
        out.push_back(prim(0.33 + 0.3 * sway, 0.38, legH + 0.1 + bob, 0.34, 0.06, 0.32, 0xFF374151));
        break;
    case NpcKind::commander:
        out.push_back(prim(0.31 + 0.3 * sway, 0.39, legH + bob, 0.38, 0.22, 0.12, 0xFF3B4A2A));
        break;
    default:
        break;
    }

    switch (kind) {
    case NpcKind::scientist: {
        out.push_back(prim(hx - 0.15, 0.33, top, 0.3, 0.3, 0.3, skin, normal, sphere));
        const double tufts[4][3] = {{-0.12, 0.20, 0.18}, {-0.04, 0.26, 0.22}, {0.04, 0.24, 0.20}, {0.12, 0.18, 0.16}};
        for (const auto &tf : tufts)
            out.push_back(prim(hx + tf[0] - 0.03, 0.44, top + tf[1], 0.07, 0.08, tf[2], o.hair));
        out.push_back(prim(hx - 0.15, 0.49, top + 0.1, 0.30, 0.07, 0.14, o.hair));
        break;
    }
    case NpcKind::teen:
        out.push_back(prim(hx - 0.15, 0.33, top, 0.3, 0.3, 0.3, skin, normal, sphere));
        out.push_back(prim(hx - 0.17, 0.35, top + 0.05, 0.34, 0.34, 0.34, o.hair, normal, sphere));
        break;
    case NpcKind::commando:
        out.push_back(prim(hx - 0.15, 0.33, top, 0.3, 0.3, 0.3, skin, normal, sphere));
        out.push_back(prim(hx - 0.17, 0.33, top - 0.01, 0.34, 0.34, 0.34, 0xFF111827, normal, sphere));
        out.push_back(prim(hx - 0.10, 0.315, top + 0.05, 0.20, 0.02, 0.17, 0xFFF3F4F6));
        out.push_back(prim(hx - 0.075, 0.31, top + 0.13, 0.05, 0.01, 0.04, 0xFF111827));
        out.push_back(prim(hx + 0.025, 0.31, top + 0.13, 0.05, 0.01, 0.04, 0xFF111827));
        out.push_back(prim(hx - 0.05, 0.31, top + 0.06, 0.10, 0.01, 0.025, 0xFF111827));
        break;
    case NpcKind::commander:
        out.push_back(prim(hx - 0.15, 0.33, top, 0.3, 0.3, 0.3, skin, normal, sphere));
        out.push_back(prim(hx - 0.16, 0.35, top + 0.04, 0.32, 0.32, 0.32, o.hair, normal, sphere));
        out.push_back(prim(hx - 0.14, 0.315, top, 0.28, 0.07, 0.14, 0xFF3A2A1A));
        out.push_back(prim(hx - 0.24, 0.27, top + 0.2, 0.48, 0.48, 0.04, 0xFF6B7A4B, normal, cyl));
        out.push_back(prim(hx - 0.14, 0.37, top + 0.23, 0.28, 0.28, 0.1, 0xFF6B7A4B, normal, cyl));
        break;
    case NpcKind::horseman:
        out.push_back(prim(hx - 0.13, 0.22, top, 0.26, 0.40, 0.30, 0xFFC8A27A));
        out.push_back(prim(hx - 0.10, 0.16, top + 0.02, 0.20, 0.08, 0.16, 0xFFB08B62));
        out.push_back(prim(hx - 0.13, 0.46, top + 0.3, 0.07, 0.07, 0.12, 0xFFB08B62));
        out.push_back(prim(hx + 0.06, 0.46, top + 0.3, 0.07, 0.07, 0.12, 0xFFB08B62));
        out.push_back(prim(hx - 0.04, 0.50, top, 0.08, 0.12, 0.34, o.hair));
        break;
    case NpcKind::robot:
        out.push_back(prim(hx - 0.16, 0.34, top + 0.02, 0.32, 0.30, 0.26, skin));
        out.push_back(prim(hx - 0.12, 0.335, top + 0.1, 0.24, 0.02, 0.08, 0xFF22D3EE, PrimRole::led));
        out.push_back(prim(hx - 0.02, 0.46, top + 0.28, 0.04, 0.04, 0.12, 0xFF6B7280, normal, cyl));
        out.push_back(prim(hx - 0.04, 0.44, top + 0.38, 0.08, 0.08, 0.08, 0xFFEF4444, normal, sphere));
        break;
    }

    // Front is towards smaller y, so a positive reach extends the arm forward while its back edge
    // stays put: reach 0 spans y 0.44 to 0.52, reach 0.16 spans 0.28 to 0.52. Lift raises sleeve
    // and hand together.
    const auto arm = [&](double g, double reach, double lift) {
        out.push_back(prim(0.46 + 0.23 * g + 0.3 * sway, 0.44 - reach, legH + 0.18 + lift + bob, 0.08,
                           std::abs(reach) + 0.08, 0.28 * s, o.shirt));
        out.push_back(
            prim(0.465 + 0.23 * g + 0.3 * sway, 0.415 - reach, legH + 0.14 + lift + bob, 0.07, 0.07, 0.07, skin));
    };
    const auto both = [&](double reachL, double liftL, double reachR, double liftR) {
        arm(-1, reachL, liftL);
        arm(1, reachR, liftR);
    };
    if (walking) {
        // Each arm swings against the leg on its side: at swing 1 the left leg is 0.12 forward and
        // the left arm 0.14 back.
        both(-0.14 * swing, 0, 0.14 * swing, 0);
    } else {
        switch (activity) {
        case NpcActivity::look:
            both(0, 0, 0, 0);
            break;
        case NpcActivity::wave:
            both(0, 0, 0.05 + 0.04 * std::sin(9 * t), 0.28);
            break;
        case NpcActivity::dance:
            // The two max calls split one sine into halves, so the left arm rises while it is
            // positive and the right while it is negative. The hop in bob peaks with each raise.
            both(0.06 * std::sin(7 * t), 0.2 * std::max(std::sin(7 * t), 0.0), -0.06 * std::sin(7 * t),
                 0.2 * std::max(-std::sin(7 * t), 0.0));
            break;
        case NpcActivity::selfie: {
            both(0, 0, 0.18, 0.3);
            out.push_back(prim(0.68, 0.22, legH + 0.52 + bob, 0.10, 0.02, 0.17, 0xFF111827));
            // The flash shows for the first 0.12 s of every 3.2 s: t = 6.45 gives phase 0.05 and
            // lights it. fmod keeps the sign of t, so a negative phase is shifted up; otherwise it
            // would pass the test below and light the flash too long.
            double phase = std::fmod(t, 3.2);
            if (phase < 0)
                phase += 3.2;
            if (phase < 0.12)
                out.push_back(prim(0.67, 0.20, legH + 0.6 + bob, 0.13, 0.02, 0.10, 0xFFFFFFFF, PrimRole::led));
            break;
        }
        case NpcActivity::drink: {
            // One value in 0..1 drives arm and cup together: both rise by 0.2 over its range,
            // which keeps the cup at the hand.
            const double p = 0.5 + 0.5 * std::sin(1.4 * t);
            both(0, 0, 0.12 * p, 0.2 + 0.2 * p);
            out.push_back(
                prim(0.69, 0.33 - 0.1 * p, legH + 0.3 + 0.2 * p + bob, 0.10, 0.10, 0.14, 0xFFEF4444, normal, cyl));
            break;
        }
        case NpcActivity::handheld:
            both(0.16, 0.1, 0.16, 0.1);
            out.push_back(prim(0.39, 0.20, legH + 0.3 + bob, 0.22, 0.05, 0.12, 0xFF111827));
            out.push_back(prim(0.43, 0.195, legH + 0.32 + bob, 0.14, 0.01, 0.08, 0xFF60A5FA, PrimRole::led));
            break;
        case NpcActivity::stretch:
            both(0, 0.3, 0, 0.3);
            break;
        case NpcActivity::pose:
            both(0.14, 0.04, 0.14, 0.04);
            break;
        }
    }
    const bool drinking = !walking && activity == NpcActivity::drink;
    // The scientist's and horseman's own props are left out while drinking, as the cup is already
    // drawn. The horseman's also disappears on walks.
    if (kind == NpcKind::scientist && (walking || !drinking))
        out.push_back(prim(0.19, 0.38 - 0.1 * swing, legH + 0.1 + bob, 0.10, 0.10, 0.16, 0xFF22C55E, normal, cyl));
    if (kind == NpcKind::horseman && !walking && !drinking)
        out.push_back(prim(0.68, 0.38, legH + 0.1 + bob, 0.09, 0.09, 0.14, 0xFFF59E0B, normal, cyl));
    return out;
}
