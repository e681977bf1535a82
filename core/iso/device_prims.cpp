/*
 * Builds the box models of the gaming stations and tells where people sit at them. Each model is a
 * fixed list of coloured boxes in its own local frame, with x and y on the floor and z up; the
 * user's side is at larger y. deviceModelPrims takes such a list from modelLocalPrims, turns it
 * and moves it into the hall. The seat positions are written separately from the boxes, so moving
 * a chair means changing both.
 */
#include "core/iso/device_prims.h"

#include "core/iso/item_prims.h"

namespace {

constexpr PrimRole kLed = PrimRole::led;
constexpr PrimRole kScreen = PrimRole::screen;

// Adds copies at the end, keeping the order of both lists.
void append(Prims &out, const Prims &more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Fills a 2 by 2 box: desk and screen at small y, chair at large y. Heights stack by hand, so a
// part standing on another starts at that part's z plus its height.
Prims pcPrims()
{
    Prims o;
    o.push_back(prim(0, 0, 0, 2, 2, 0.015, 0xFF171B26));
    o.push_back(prim(0.18, 0.2, 0, 0.08, 0.7, 0.46, 0xFF121620));
    o.push_back(prim(1.74, 0.2, 0, 0.08, 0.7, 0.46, 0xFF121620));
    // The top spans z 0.46..0.53, which is why the things standing on the desk start at 0.53.
    o.push_back(prim(0.1, 0.15, 0.46, 1.8, 0.8, 0.07, 0xFF232A38));
    // Lies on the front edge of the desk top, at y 0.15 + 0.8 = 0.95.
    o.push_back(prim(0.1, 0.95, 0.5, 1.8, 0.02, 0.03, 0xFF7C5CFF, kLed));
    o.push_back(prim(0.55, 0.42, 0.53, 0.5, 0.26, 0.03, 0xFF11141B));
    o.push_back(prim(0.74, 0.52, 0.56, 0.1, 0.08, 0.3, 0xFF11141B));
    o.push_back(prim(0.22, 0.5, 0.84, 1.15, 0.08, 0.66, 0xFF0B0D12));
    // The lit panel sits on the front face of the casing (0.5 + 0.08 = 0.58) and is inset by 0.03
    // all round, which leaves a dark frame.
    o.push_back(prim(0.25, 0.58, 0.87, 1.09, 0.02, 0.6, 0xFF1D4ED8, kScreen));
    o.push_back(prim(1.5, 0.4, 0.53, 0.3, 0.5, 0.62, 0xFF0E1015));
    // The two light strips lie on the case's outer faces, at y 0.4 + 0.5 and x 1.5 + 0.3.
    o.push_back(prim(1.55, 0.9, 0.6, 0.2, 0.02, 0.46, 0xFF22D3EE, kLed));
    o.push_back(prim(1.8, 0.5, 0.68, 0.02, 0.3, 0.34, 0xFF22D3EE, kLed));
    o.push_back(prim(0.45, 0.68, 0.53, 0.8, 0.22, 0.025, 0xFF171B24));
    // Starts at the keyboard's top, 0.53 + 0.025, so the glow lies over it.
    o.push_back(prim(0.47, 0.7, 0.555, 0.76, 0.18, 0.008, 0xFF7C5CFF, kLed));
    o.push_back(prim(1.3, 0.72, 0.53, 0.1, 0.14, 0.03, 0xFF11141B));
    // The value 1.47 is the y of the seat centre and must agree with modelSeatCentres.
    append(o, officeChairPrims(1.47));
    // The cushion spans x 0.45..1.15 and y 1.16..1.78, so its centre is (0.8, 1.47).
    o.push_back(prim(0.45, 1.16, 0.26, 0.7, 0.62, 0.1, 0xFFE11D48));
    o.push_back(prim(0.4, 1.25, 0.36, 0.06, 0.42, 0.06, 0xFF11141B));
    o.push_back(prim(1.14, 1.25, 0.36, 0.06, 0.42, 0.06, 0xFF11141B));
    o.push_back(prim(0.45, 1.74, 0.3, 0.7, 0.1, 0.8, 0xFFE11D48));
    o.push_back(prim(0.55, 1.74, 1.04, 0.5, 0.1, 0.18, 0xFF9F1239));
    return o;
}

// Same layout as pcPrims with a higher desk, whose top ends at 0.56, a wider screen and a larger
// chair; the two lists share no boxes, so a change to one does not reach the other.
Prims pcVipPrims()
{
    Prims o;
    o.push_back(prim(0, 0, 0, 2, 2, 0.02, 0xFF2A1B3D));
    o.push_back(prim(0.04, 0.04, 0.02, 1.92, 0.02, 0.01, 0xFFF5D08A));
    o.push_back(prim(0.1, 0.2, 0, 0.1, 0.72, 0.48, 0xFF0B0D12));
    o.push_back(prim(1.8, 0.2, 0, 0.1, 0.72, 0.48, 0xFF0B0D12));
    o.push_back(prim(0.05, 0.12, 0.48, 1.9, 0.86, 0.08, 0xFF181B27));
    o.push_back(prim(0.05, 0.98, 0.52, 1.9, 0.02, 0.03, 0xFFEC4899, kLed));
    o.push_back(prim(0.78, 0.45, 0.56, 0.5, 0.28, 0.03, 0xFF11141B));
    o.push_back(prim(0.95, 0.55, 0.59, 0.1, 0.08, 0.28, 0xFF11141B));
    o.push_back(prim(0.15, 0.5, 0.86, 1.55, 0.08, 0.62, 0xFF0B0D12));
    o.push_back(prim(0.18, 0.58, 0.89, 1.49, 0.02, 0.56, 0xFF7C3AED, kScreen));
    o.push_back(prim(1.62, 0.55, 0.56, 0.28, 0.4, 0.55, 0xFFF3F5F9));
    o.push_back(prim(1.66, 0.95, 0.62, 0.2, 0.02, 0.4, 0xFFEC4899, kLed));
    o.push_back(prim(0.45, 0.72, 0.56, 0.9, 0.22, 0.025, 0xFF171B24));
    o.push_back(prim(0.47, 0.74, 0.58, 0.86, 0.18, 0.008, 0xFFEC4899, kLed));
    // The seat centre is at y 1.45 here, the middle of the cushion's 1.12..1.78, and
    // modelSeatCentres repeats it.
    append(o, officeChairPrims(1.45));
    o.push_back(prim(0.4, 1.12, 0.26, 0.8, 0.66, 0.13, 0xFFB45309));
    o.push_back(prim(0.36, 1.2, 0.39, 0.07, 0.46, 0.08, 0xFFF5D08A));
    o.push_back(prim(1.17, 1.2, 0.39, 0.07, 0.46, 0.08, 0xFFF5D08A));
    o.push_back(prim(0.4, 1.76, 0.3, 0.8, 0.12, 1, 0xFFB45309));
    o.push_back(prim(0.52, 1.76, 1.3, 0.56, 0.12, 0.22, 0xFFF5D08A));
    // Base and glowing pole are both centred on (1.81, 1.64), and the pole starts at the base's
    // top.
    o.push_back(prim(1.72, 1.55, 0, 0.18, 0.18, 0.05, 0xFF11141B, PrimRole::normal, PrimShape::cyl));
    o.push_back(prim(1.77, 1.6, 0.05, 0.08, 0.08, 0.7, 0xFFF5D08A, kLed, PrimShape::cyl));
    return o;
}

// Both consoles share the furniture in a 3 by 2 box; the flag picks the colours and the shape of
// the console on the stand.
Prims consolePrims(bool ps5)
{
    const quint32 accent = ps5 ? 0xFF3B82F6 : 0xFF22C55E;
    const quint32 screen = ps5 ? 0xFF1D4ED8 : 0xFF15803D;
    const quint32 seat = ps5 ? 0xFF2563EB : 0xFF16A34A;
    Prims o;
    o.push_back(prim(0, 0, 0, 3, 2, 0.015, 0xFF171B26));
    o.push_back(prim(0.1, 0.1, 0, 2.8, 0.6, 0.38, 0xFF1B2130));
    o.push_back(prim(0.1, 0.7, 0.05, 2.8, 0.02, 0.04, accent, kLed));
    o.push_back(prim(1.1, 0.32, 0.38, 0.6, 0.26, 0.04, 0xFF11141B));
    o.push_back(prim(1.35, 0.4, 0.42, 0.1, 0.08, 0.2, 0xFF11141B));
    o.push_back(prim(0.5, 0.42, 0.62, 1.9, 0.07, 1.05, 0xFF0B0D12));
    o.push_back(prim(0.53, 0.49, 0.65, 1.84, 0.02, 0.99, screen, kScreen));
    if (ps5) {
        // An upright case, 0.2 wide and 0.62 high, with its light on the front face at y 0.7.
        o.push_back(prim(2.5, 0.3, 0.38, 0.2, 0.4, 0.62, 0xFFF3F5F9));
        o.push_back(prim(2.55, 0.3, 0.38, 0.1, 0.4, 0.62, 0xFF0B0D12));
        o.push_back(prim(2.55, 0.7, 0.55, 0.1, 0.012, 0.3, 0xFF3B82F6, kLed));
    } else {
        // A low case, 0.4 square and 0.3 high; its light lies on top, at z 0.38 + 0.3 = 0.68.
        o.push_back(prim(2.45, 0.3, 0.38, 0.4, 0.4, 0.3, 0xFF0B0D12));
        o.push_back(prim(2.58, 0.42, 0.68, 0.14, 0.14, 0.012, 0xFF22C55E, kLed));
    }
    // The seats span y 1.15..1.85 and are centred on x 0.8 and 2.2, the two points that
    // modelSeatCentres returns.
    o.push_back(prim(0.35, 1.15, 0, 0.9, 0.7, 0.34, seat));
    o.push_back(prim(0.35, 1.75, 0.34, 0.9, 0.14, 0.5, seat));
    o.push_back(prim(1.75, 1.15, 0, 0.9, 0.7, 0.34, seat));
    o.push_back(prim(1.75, 1.75, 0.34, 0.9, 0.14, 0.5, seat));
    // The small table fits the gap between the seats, x 1.25..1.75, and holds one controller for
    // each player at z 0.26.
    o.push_back(prim(1.32, 1.2, 0, 0.36, 0.5, 0.26, 0xFF232A38));
    o.push_back(prim(1.4, 1.3, 0.26, 0.14, 0.1, 0.03, 0xFFF3F5F9));
    o.push_back(prim(1.52, 1.45, 0.26, 0.12, 0.09, 0.03, 0xFF0B0D12));
    return o;
}

// Fills a 3 by 3 box, from the screens at small y through pedals and wheel to the seat at large y.
Prims simPrims()
{
    Prims o;
    o.push_back(prim(0, 0, 0, 3, 3, 0.015, 0xFF141824));
    o.push_back(prim(0.05, 0.05, 0.015, 2.9, 0.02, 0.01, 0xFFEF4444, kLed));
    o.push_back(prim(0.25, 0.2, 0, 2.5, 0.42, 0.5, 0xFF232A38));
    o.push_back(prim(0.25, 0.62, 0.3, 2.5, 0.02, 0.03, 0xFFEF4444, kLed));
    // Three screens stand side by side with gaps of 0.03 between them; the middle one is wider and
    // taller.
    o.push_back(prim(0.02, 0.3, 0.5, 0.7, 0.07, 0.72, 0xFF0B0D12));
    o.push_back(prim(0.05, 0.37, 0.53, 0.64, 0.02, 0.66, 0xFF0EA5E9, kScreen));
    o.push_back(prim(0.75, 0.3, 0.5, 1.5, 0.07, 0.86, 0xFF0B0D12));
    o.push_back(prim(0.78, 0.37, 0.53, 1.44, 0.02, 0.8, 0xFF1D4ED8, kScreen));
    o.push_back(prim(2.28, 0.3, 0.5, 0.7, 0.07, 0.72, 0xFF0B0D12));
    o.push_back(prim(2.31, 0.37, 0.53, 0.64, 0.02, 0.66, 0xFF0EA5E9, kScreen));
    // Two rails along y and two cross bars form the frame, x 0.8..2.2 and y 1..2.85.
    o.push_back(prim(0.8, 1, 0, 0.12, 1.85, 0.1, 0xFF3F4756));
    o.push_back(prim(2.08, 1, 0, 0.12, 1.85, 0.1, 0xFF3F4756));
    o.push_back(prim(0.8, 1, 0, 1.4, 0.12, 0.1, 0xFF3F4756));
    o.push_back(prim(0.8, 2.73, 0, 1.4, 0.12, 0.1, 0xFF3F4756));
    o.push_back(prim(1.1, 1.05, 0.1, 0.8, 0.32, 0.04, 0xFF1F2937));
    // The pedals are 0.28 apart and rise in height from 0.10 to 0.14.
    o.push_back(prim(1.15, 1.12, 0.14, 0.14, 0.14, 0.1, 0xFF9CA3AF));
    o.push_back(prim(1.43, 1.12, 0.14, 0.14, 0.14, 0.12, 0xFF9CA3AF));
    o.push_back(prim(1.71, 1.12, 0.14, 0.14, 0.14, 0.14, 0xFFEF4444));
    o.push_back(prim(1.42, 1.48, 0.1, 0.16, 0.16, 0.45, 0xFF11141B));
    o.push_back(prim(1.3, 1.42, 0.52, 0.4, 0.28, 0.2, 0xFF111827));
    // Four bars make the square rim of the wheel, x 1.25..1.75 and z 0.62..1.03, and the lit hub
    // sits inside it.
    o.push_back(prim(1.25, 1.38, 0.96, 0.5, 0.07, 0.07, 0xFF1F2937));
    o.push_back(prim(1.25, 1.38, 0.62, 0.5, 0.07, 0.07, 0xFF1F2937));
    o.push_back(prim(1.25, 1.38, 0.62, 0.07, 0.07, 0.41, 0xFF1F2937));
    o.push_back(prim(1.68, 1.38, 0.62, 0.07, 0.07, 0.41, 0xFF1F2937));
    o.push_back(prim(1.44, 1.35, 0.78, 0.12, 0.07, 0.12, 0xFF22D3EE, kLed));
    o.push_back(prim(1.08, 2, 0, 0.84, 0.55, 0.2, 0xFF3F4756));
    // This cushion is the rectangle that simSeatRect returns, so keep the two equal.
    o.push_back(prim(0.98, 1.85, 0.2, 1.04, 0.7, 0.14, 0xFFDC2626));
    o.push_back(prim(0.93, 1.85, 0.34, 0.12, 0.7, 0.22, 0xFF991B1B));
    o.push_back(prim(1.95, 1.85, 0.34, 0.12, 0.7, 0.22, 0xFF991B1B));
    o.push_back(prim(0.98, 2.5, 0.3, 1.04, 0.16, 0.6, 0xFFDC2626));
    o.push_back(prim(0.98, 2.5, 0.9, 0.2, 0.16, 0.38, 0xFF991B1B));
    o.push_back(prim(1.82, 2.5, 0.9, 0.2, 0.16, 0.38, 0xFF991B1B));
    // A thin stripe on the face of the backrest that looks towards the wheel, ending where the
    // backrest starts at y 2.5.
    o.push_back(prim(1.45, 2.48, 0.3, 0.1, 0.02, 0.6, 0xFFFFFFFF));
    o.push_back(prim(2.18, 1.9, 0, 0.14, 0.3, 0.3, 0xFF111827));
    o.push_back(prim(2.21, 1.98, 0.3, 0.08, 0.08, 0.16, 0xFFE5E7EB));
    return o;
}

} // namespace

Prims modelLocalPrims(DeviceModel model)
{
    switch (model) {
    case DeviceModel::pc:
        return pcPrims();
    case DeviceModel::pcVip:
        return pcVipPrims();
    case DeviceModel::ps5:
        return consolePrims(true);
    case DeviceModel::xbox:
        return consolePrims(false);
    case DeviceModel::sim:
        return simPrims();
    }
    // Reached only by a value outside the enum, which is drawn as a plain PC.
    return pcPrims();
}

Prims deviceModelPrims(DeviceModel model, qint64 gx, qint64 gy, int rot)
{
    // The size is taken at rotation 0 because the turn starts from the unturned box. Turning must
    // come before moving, since it works in local coordinates.
    const auto [w, d] = footprint(model, 0);
    return movePrims(rotatePrims(modelLocalPrims(model), rot, w, d), static_cast<double>(gx),
                     static_cast<double>(gy));
}

// Returns one point for each person, and an empty list for a value outside the enum.
std::vector<QPointF> modelSeatCentres(DeviceModel model)
{
    switch (model) {
    case DeviceModel::pc:
        return {QPointF(0.8, 1.47)};
    case DeviceModel::pcVip:
        return {QPointF(0.8, 1.45)};
    case DeviceModel::ps5:
    case DeviceModel::xbox:
        return {QPointF(0.8, 1.5), QPointF(2.2, 1.5)};
    case DeviceModel::sim:
        return {simSeatRect().center()};
    }
    return {};
}

QRectF simSeatRect()
{
    // Its centre, (1.5, 2.2), serves as the simulator's seat point.
    return QRectF(QPointF(0.98, 1.85), QPointF(2.02, 2.55));
}
