/*
 * Checks the two conversions between a device's grid cell and its position as fractions from 0 to
 * 1. Both divide the area by the free span, which is the area's size less the device's footprint,
 * so rotation matters for devices that are not square.
 */
#include "core/map_position.h"

#include <gtest/gtest.h>

#include <string>

TEST(CellToNormalized, DividesByTheFreeSpanAndClamps)
{
    struct Case
    {
        qint64 gx, gy;
        DeviceModel model;
        int rot;
        IsoArea area;
        double x, y;
    };
    // The default area behaves as 32 by 22. A 2 by 2 PC has spans 30 and 20, so cell (15, 10) is
    // (0.5, 0.5). A PS5 turned once is 2 by 3, which makes the second span 19. Rotations 5 and -1
    // count as odd too.
    const Case cases[] = {
        {15, 10, DeviceModel::pc, 0, IsoArea(), 0.5, 0.5},
        {15, 10, DeviceModel::ps5, 1, IsoArea(), 0.5, 10.0 / 19},
        {15, 10, DeviceModel::ps5, 5, IsoArea(), 0.5, 10.0 / 19},
        {15, 10, DeviceModel::ps5, -1, IsoArea(), 0.5, 10.0 / 19},
        {15, 10, DeviceModel::ps5, 2, IsoArea(), 15.0 / 29, 0.5},
        {40, 25, DeviceModel::pc, 0, IsoArea(), 1.0, 1.0},
        {-3, -1, DeviceModel::sim, 0, IsoArea(), 0.0, 0.0},
        {5, 5, DeviceModel::sim, 0, IsoArea(12, 10), 5.0 / 9, 5.0 / 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gx << "," << c.gy << " rot " << c.rot);
        const QPointF p = cellToNormalized(c.gx, c.gy, c.model, c.rot, c.area);
        EXPECT_DOUBLE_EQ(p.x(), c.x);
        EXPECT_DOUBLE_EQ(p.y(), c.y);
    }
}

TEST(NormalizedToCell, RoundsHalfAwayFromZeroOverTheFreeSpan)
{
    struct Case
    {
        DeviceModel model;
        int rot;
        IsoArea area;
        double x, y;
        std::pair<qint64, qint64> cell;
    };
    const Case cases[] = {
        {DeviceModel::pc, 0, IsoArea(), 0.5, 0.5, {15, 10}},
        {DeviceModel::pc, 0, IsoArea(), 0.25, 0.025, {8, 1}},       // 7.5 and 0.5 round up
        {DeviceModel::ps5, 1, IsoArea(), 0.5, 0.5, {15, 10}},       // spans 30 and 19: 9.5 rounds up
        {DeviceModel::ps5, 5, IsoArea(), 1.0, 1.0, {30, 19}},
        {DeviceModel::sim, 0, IsoArea(12, 10), -2.0, 3.0, {0, 7}},  // held to 0..1
        {DeviceModel::xbox, 2, IsoArea(64, 44), 0.1, 0.1, {6, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(name(c.model).toStdString() + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(normalizedToCell(c.model, c.rot, c.area, c.x, c.y), c.cell);
        // The way back lands on the same cell.
        const QPointF at = cellToNormalized(c.cell.first, c.cell.second, c.model, c.rot, c.area);
        EXPECT_EQ(normalizedToCell(c.model, c.rot, c.area, at.x(), at.y()), c.cell);
    }
}
