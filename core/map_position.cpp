/*
 * Converts between a grid cell and a 0..1 position by dividing or multiplying by the free span,
 * the hall size minus the rotated footprint.
 */
#include "core/map_position.h"

#include <algorithm>
#include <cmath>

QPointF cellToNormalized(qint64 gx, qint64 gy, DeviceModel model, int rot, const IsoArea &area)
{
    const auto [w, d] = footprint(model, rot & 3);
    const int spanX = area.w() - w;
    const int spanY = area.h() - d;
    // A device that fills the hall leaves no span to divide by, so it sits at 0.
    const double x = spanX > 0 ? std::clamp(static_cast<double>(gx) / spanX, 0.0, 1.0) : 0.0;
    const double y = spanY > 0 ? std::clamp(static_cast<double>(gy) / spanY, 0.0, 1.0) : 0.0;
    return {x, y};
}

std::pair<qint64, qint64> normalizedToCell(DeviceModel model, int rot, const IsoArea &area, double x, double y)
{
    const auto [fw, fd] = footprint(model, rot & 3);
    const auto cell = [](double v, int span) {
        // std::clamp would let NaN through to the integer cast.
        const double t = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
        return static_cast<qint64>(std::round(t * std::max(0, span)));
    };
    return {cell(x, area.w() - fw), cell(y, area.h() - fd)};
}
