// The device dashboard's frame, holding the device's session panel until the
// dashboard's tabs come.
#include "features/dashboard/device_dashboard.h"

#include "features/hall/floor_table.h"
#include "features/sessions/device_session_panel.h"
#include "hall_screen_fixture.h"
#include "ui/glass/glass_panel.h"

#include <QKeyEvent>

namespace {

class DeviceDashboardTest : public HallScreenTest
{
protected:
    void SetUp() override
    {
        HallScreenTest::SetUp();
        hourly();
        pc = addDevice(u("PC ۱"));
        openFloor();
    }
    QWidget *open()
    {
        closes = 0;
        showDeviceDashboard(&host.window, *floor, *store->device(pc), nullptr, [this] { ++closes; });
        QApplication::processEvents();
        return find(&host.window, QStringLiteral("deviceDashboard"));
    }

    qint64 pc = 0;
    int closes = 0;
};

} // namespace

TEST_F(DeviceDashboardTest, HoldsTheEmbeddedSessionPanelWithinTheWindow)
{
    struct Case
    {
        QSize window;
        int width;
        int maxHeight;
    };
    const Case cases[] = {{{1280, 800}, 1120, 760}, {{900, 500}, 860, 460}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        host.window.resize(c.window);
        QPointer<QWidget> frame = open();
        ASSERT_TRUE(frame);
        auto *panel = frame->findChild<DeviceSessionPanel *>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->deviceId(), pc);
        EXPECT_TRUE(panel->isEmbedded());
        EXPECT_EQ(panel->view(), DeviceSessionPanel::View::start);
        auto *glass = frame->findChild<GlassPanel *>();
        ASSERT_TRUE(glass);
        EXPECT_EQ(glass->width(), c.width);
        EXPECT_LE(glass->height(), c.maxHeight);
        EXPECT_GE(glass->y(), 20);
        EXPECT_EQ(glass->geometry().center().x(), frame->rect().center().x());
        frame->close();
        QApplication::processEvents();
    }
}

TEST_F(DeviceDashboardTest, EscapeOrTheBarrierCloses)
{
    QPointer<QWidget> frame = open();
    ASSERT_TRUE(frame);
    // A tap inside the panel does not close it.
    auto *glass = frame->findChild<GlassPanel *>();
    QTest::mouseClick(frame, Qt::LeftButton, {}, glass->geometry().center());
    EXPECT_EQ(closes, 0);
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(frame.isNull() || frame->isHidden());

    frame = open();
    ASSERT_TRUE(frame);
    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(frame.isNull() || frame->isHidden());

    // The hall going away takes the frame with it.
    frame = open();
    floor.reset();
    EXPECT_EQ(closes, 1);
}

// A tap on a device row of the floor opens its panel; a session started there
// shows on the floor.
TEST_F(DeviceDashboardTest, TheFloorOpensThePanelOfTheTappedDevice)
{
    const qint64 other = addDevice(u("PC ۲"));
    floor->reload();
    auto *table = new FloorTable(*floor, nullptr, &host.window);
    table->setDevices({pc, other});
    table->setGeometry(0, 0, 1000, 400);
    table->show();
    QApplication::processEvents();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->rowRect(1).center());
    QApplication::processEvents();
    QWidget *frame = find(&host.window, QStringLiteral("deviceDashboard"));
    ASSERT_TRUE(frame);
    auto *panel = frame->findChild<DeviceSessionPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->deviceId(), other);
    tap(panel, QStringLiteral("startSession"));
    EXPECT_EQ(panel->view(), DeviceSessionPanel::View::running);
    table->refresh();
    EXPECT_TRUE(table->rows()[1].hasSession);
    EXPECT_FALSE(table->rows()[0].hasSession);
}
