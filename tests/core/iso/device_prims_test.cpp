/*
 * Checks the pieces that device models are drawn from, first in the model's own coordinates and
 * then turned and moved to a hall cell. Part counts and the position of the screen in the list are
 * fixed here, so adding or reordering pieces in a model means updating these numbers. The turned
 * pieces must stay within the footprint that the placement rules use.
 */
#include "core/iso/device_prims.h"

#include <gtest/gtest.h>

TEST(DevicePrims, ModelsHaveTheirPartsAndFaceTheSeats)
{
    struct Case
    {
        DeviceModel model;
        std::size_t parts;
        std::size_t screens;
    };
    const Case cases[] = {
        {DeviceModel::pc, 27, 1},  {DeviceModel::pcVip, 28, 1}, {DeviceModel::ps5, 17, 1},
        {DeviceModel::xbox, 16, 1}, {DeviceModel::sim, 35, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(name(c.model).toStdString());
        const Prims p = modelLocalPrims(c.model);
        EXPECT_EQ(p.size(), c.parts);
        const auto screens = std::count_if(p.begin(), p.end(), [](const Prim &q) { return q.role == PrimRole::screen; });
        EXPECT_EQ(static_cast<std::size_t>(screens), c.screens);
        for (const Prim &q : p) {
            if (q.role == PrimRole::screen) {
                EXPECT_TRUE(q.screenQuad());
            }
        }
    }
}

TEST(DevicePrims, TurnInsideTheModelBoxAndMoveToTheCell)
{
    const Prims at0 = deviceModelPrims(DeviceModel::pc, 5, 3, 0);
    EXPECT_DOUBLE_EQ(at0[0].x, 5);
    EXPECT_DOUBLE_EQ(at0[0].y, 3);
    EXPECT_DOUBLE_EQ(at0[0].w, 2);
    EXPECT_DOUBLE_EQ(at0[0].d, 2);

    // Piece 8 is the screen. One quarter turn leaves it thin along x (0.02) and 1.09 long along y,
    // and it faces towards smaller x.
    const Prim screen = deviceModelPrims(DeviceModel::pc, 5, 3, 1)[8];
    EXPECT_EQ(screen.role, PrimRole::screen);
    EXPECT_NEAR(screen.x, 5 + 1.4, 1e-12);
    EXPECT_NEAR(screen.y, 3 + 0.25, 1e-12);
    EXPECT_NEAR(screen.w, 0.02, 1e-12);
    EXPECT_NEAR(screen.d, 1.09, 1e-12);
    EXPECT_EQ(screen.fx, -1);
    EXPECT_EQ(screen.fy, 0);

    // Rotations wrap to 0..3, negative ones too: 5 and -3 both mean 1. A bare % 4 would leave -3
    // as it is.
    EXPECT_EQ(deviceModelPrims(DeviceModel::sim, 1, 1, 5), deviceModelPrims(DeviceModel::sim, 1, 1, 1));
    EXPECT_EQ(deviceModelPrims(DeviceModel::ps5, 0, 0, -3), deviceModelPrims(DeviceModel::ps5, 0, 0, 1));
}

TEST(DevicePrims, StayInsideTheirFootprintAtEveryRotation)
{
    for (DeviceModel model : {DeviceModel::pc, DeviceModel::pcVip, DeviceModel::ps5, DeviceModel::xbox,
                              DeviceModel::sim}) {
        for (int rot = 0; rot < 4; ++rot) {
            SCOPED_TRACE(name(model).toStdString() + " rot " + std::to_string(rot));
            // The footprint is asked for with the same rotation, as a turn can swap width and
            // depth.
            const auto [fw, fd] = footprint(model, rot);
            for (const Prim &p : deviceModelPrims(model, 10, 20, rot)) {
                EXPECT_GE(p.x, 10 - 1e-9);
                EXPECT_GE(p.y, 20 - 1e-9);
                EXPECT_LE(p.x + p.w, 10 + fw + 1e-9);
                EXPECT_LE(p.y + p.d, 20 + fd + 1e-9);
                EXPECT_GE(p.z, 0);
            }
        }
    }
}

TEST(DevicePrims, SeatsWhereTheModelPutsItsChairs)
{
    // QPointF compares with a small tolerance, so computed centres need not match to the last bit.
    EXPECT_EQ(modelSeatCentres(DeviceModel::pc), std::vector<QPointF>{QPointF(0.8, 1.47)});
    EXPECT_EQ(modelSeatCentres(DeviceModel::pcVip), std::vector<QPointF>{QPointF(0.8, 1.45)});
    EXPECT_EQ(modelSeatCentres(DeviceModel::xbox), (std::vector<QPointF>{QPointF(0.8, 1.5), QPointF(2.2, 1.5)}));
    EXPECT_EQ(simSeatRect(), QRectF(QPointF(0.98, 1.85), QPointF(2.02, 2.55)));
    EXPECT_EQ(modelSeatCentres(DeviceModel::sim).size(), 1u);
}
