// A device's look carries its agent's health alert, over the real agent link:
// the agent manager on loopback and a test agent reporting telemetry.
#include "tests/core/agent_fixture.h"

#include "features/iso/iso_floor_view.h"
#include "support/kit_host.h"

namespace {

class IsoAlertTest : public AgentTest
{
};

TEST_F(IsoAlertTest, AnAgentsHealthAlertShowsOnItsDevice)
{
    const qint64 device = addDevice(u("PC 1"));
    const qint64 other = addDevice(u("PC 2"));
    store->setMeta(QStringLiteral("floor3d.seeded"), QStringLiteral("1"));
    store->placeDevice(device, 4, 4, DeviceModel::pc);
    store->placeDevice(other, 8, 4, DeviceModel::pc);
    floor->reload();
    start();
    KitHost host(ThemeId::braxDark, QSize(1280, 800));
    host.show();
    auto *view = new IsoFloorView(*floor, manager.get(), {}, {}, &host.window);
    view->setGeometry(host.window.rect());
    view->show();
    ASSERT_TRUE(spinUntil([&] { return view->state().scene.has_value(); }));
    EXPECT_FALSE(view->visual(device).alert);

    const PairResult id = boundAgent(device);
    TestAgent *agent = online(id);
    agent->telemetry(Json{{"ram", 40},        {"ramMb", 16384}, {"diskFree", 9.0}, {"diskTotal", 100.0},
                          {"up", 3600},       {"app", "steam.exe"}, {"braxMs", 2},
                          {"gw", {{"sent", 4}, {"lost", 0}}}});
    EXPECT_TRUE(spinUntil([&] { return view->visual(device).alert; }));
    EXPECT_FALSE(view->visual(other).alert);

    // Offline, the alert leaves the floor.
    agent->disconnectFromHall();
    EXPECT_TRUE(spinUntil([&] { return !view->visual(device).alert; }));
    delete view;
}

} // namespace
