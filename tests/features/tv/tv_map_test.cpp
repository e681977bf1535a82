/*
 * Tests the map of the hall shown on the TV, from devices and sessions in the store, by way of a
 * reloaded floor, to players, looks and the painter's input. open() reloads the floor and waits
 * for a first frame; after that, changes in the store need a reload() and changed settings a
 * setInput() before the next repaint shows them. Build counters on the map reveal which parts were
 * made anew. Seats and device looks are checked through static functions that need no map.
 */
#include "tv_board_fixture.h"

#include "core/item_kind.h"
#include "features/iso/paint/iso_painter.h"
#include "features/tv/tv_map.h"
#include "features/tv/tv_status.h"
#include "ui/kit/palette_scope.h"

namespace {

class TvMapTest : public TvBoardTest
{
protected:
    // Returns after at least one frame, so the scene and the guests exist and the build counters
    // have their first values.
    TvMap &open(TvMap::Input in = {})
    {
        reload();
        map = std::make_unique<TvMap>(floor(), &host.window);
        map->resize(900, 600);
        map->setInput(std::move(in));
        map->show();
        EXPECT_TRUE(waitFor([&] { return map->frames() > 0; }));
        return *map;
    }

    // The map has two owners, the window as its parent and this pointer. It must go while the
    // window still lives, or the window would delete it first and the pointer a second time.
    ~TvMapTest() override { map.reset(); }

    std::unique_ptr<TvMap> map;
};

} // namespace

// Players only at active sessions: one at a station, up to two at a console.
TEST_F(TvMapTest, SeatsPlayersByModelAndControllers)
{
    const qint64 pc = placed(QStringLiteral("PC"), DeviceModel::pc, 2, 2);
    const qint64 vip = placed(QStringLiteral("VIP"), DeviceModel::pcVip, 5, 2);
    const qint64 sim = placed(QStringLiteral("SIM"), DeviceModel::sim, 8, 2);
    const qint64 ps5 = placed(QStringLiteral("PS5"), DeviceModel::ps5, 2, 8, DeviceKind::console);
    const qint64 xbox = placed(QStringLiteral("XBOX"), DeviceModel::xbox, 6, 8, DeviceKind::console);
    // Has no model and so no place on the floor, yet its session still gets players by the console
    // rule.
    const qint64 bare = placed(QStringLiteral("Console"), std::nullopt, 0, 0, DeviceKind::console);
    const qint64 paused = placed(QStringLiteral("Paused"), DeviceModel::ps5, 10, 8, DeviceKind::console);
    // Four controllers at a station still seat one player, and three at the PS5 below seat two.
    // The paused session has two controllers but seats nobody.
    playing(pc, 60, std::nullopt, 4);
    playing(vip, 60, std::nullopt, 4);
    playing(sim, 60, std::nullopt, 2);
    playing(ps5, 60, std::nullopt, 3);
    playing(xbox, 60, std::nullopt, 1);
    playing(bare, 60, std::nullopt, 2);
    store->pauseSession(playing(paused, 60, std::nullopt, 2));
    reload();
    const auto players = TvMap::playersOf(floor());
    const std::vector<std::pair<qint64, int>> want = {{pc, 1}, {vip, 1}, {sim, 1}, {ps5, 2},
                                                      {xbox, 1}, {bare, 2}, {paused, 0}};
    for (const auto &[id, count] : want) {
        SCOPED_TRACE(id);
        EXPECT_EQ(int(players.value(id).size()), count);
    }
}

// The scene is built again only when its layout key changes; the looks are
// built once per device and clock second.
TEST_F(TvMapTest, RebuildsOnlyWhatChanged)
{
    const qint64 a = placed(QStringLiteral("PC 1"), DeviceModel::pc, 2, 2);
    placed(QStringLiteral("PC 2"), DeviceModel::pc, 6, 2);
    TvMap::Input in;
    in.items = store->floorItems();
    in.city = false;
    TvMap &m = open(in);
    EXPECT_EQ(m.sceneBuilds(), 1);
    EXPECT_EQ(m.directorBuilds(), 1);

    // Reloads and frames without a change keep the scene and the guests.
    for (int i = 0; i < 5; ++i) {
        reload();
        m.setInput(in);
        m.setTime(i * 0.1);
        // repaint() paints at once, unlike update(), so each round really is a frame and the
        // counters can be read straight after the loop.
        m.repaint();
    }
    EXPECT_EQ(m.sceneBuilds(), 1);
    EXPECT_EQ(m.directorBuilds(), 1);
    // Two devices: each look built once in this second, whatever the
    // reloads and frames.
    EXPECT_EQ(m.visualBuilds(), 2);
    // A new clock second makes both looks stale: two more builds bring the count from 2 to 4, and
    // the second repaint in that second adds none.
    advance(1);
    m.repaint();
    m.repaint();
    EXPECT_EQ(m.visualBuilds(), 4);

    // A moved device, a new rotation, the city switch: a new scene each.
    store->placeDevice(a, 3, 3, DeviceModel::pc, 0);
    reload();
    m.repaint();
    EXPECT_EQ(m.sceneBuilds(), 2);
    in.rotation = 1;
    m.setInput(in);
    m.repaint();
    EXPECT_EQ(m.sceneBuilds(), 3);
    // A new rotation also starts a turn, which is still running right after this frame.
    EXPECT_TRUE(m.turning());
    in.city = true;
    m.setInput(in);
    m.repaint();
    EXPECT_EQ(m.sceneBuilds(), 4);
    ASSERT_TRUE(m.scene());
    EXPECT_TRUE(m.scene()->city);

    // New guest lines drop the guests; the same lines keep them.
    const int directors = m.directorBuilds();
    in.npcLines = QStringList{QStringLiteral("سلام")};
    m.setInput(in);
    m.repaint();
    EXPECT_EQ(m.directorBuilds(), directors + 1);
    m.setInput(in);
    m.repaint();
    EXPECT_EQ(m.directorBuilds(), directors + 1);
    // Guests off: no director at all.
    in.guests = false;
    m.setInput(in);
    m.repaint();
    EXPECT_EQ(m.director(), nullptr);
    EXPECT_EQ(m.paintInput().guestCount, 0);
}

// The city off gives no weather to the painter and a tighter fit.
TEST_F(TvMapTest, CityOffHasNoSkyAndATighterFit)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 2, 2);
    TvMap::Input in;
    in.city = false;
    // Weather is handed in although the city is off, so its absence from the paint input shows
    // that the switch holds it back.
    in.env = IsoEnv{};
    TvMap &m = open(in);
    EXPECT_FALSE(m.paintInput().env);
    const qreal tight = m.paintInput().zoom;
    in.city = true;
    m.setInput(in);
    EXPECT_TRUE(m.paintInput().env);
    // A smaller zoom leaves room for the city around the hall.
    EXPECT_LT(m.paintInput().zoom, tight);
}

TEST_F(TvMapTest, LooksFollowTheTvStatus)
{
    const qint64 free = placed(QStringLiteral("Free"), DeviceModel::pc, 2, 2);
    const qint64 repair = placed(QStringLiteral("Repair"), DeviceModel::pc, 5, 2);
    const qint64 app = placed(QStringLiteral("App"), DeviceModel::pc, 8, 2);
    const qint64 stale = placed(QStringLiteral("Stale"), DeviceModel::pc, 11, 2);
    const qint64 ending = placed(QStringLiteral("Ending"), DeviceModel::ps5, 2, 8, DeviceKind::console);
    store->setMaintenance(repair, true);
    playing(app, 60);
    playing(stale, 60);
    // 50 of 55 minutes are played, so five are left and the look must carry the warning colour and
    // flag, while the tag still names the game.
    store->setSessionGame(playing(ending, 50 * 60, 55), QStringLiteral("FIFA"));
    store->setLiveApp(app, QStringLiteral("CS2"), clock.now());
    // At 181 seconds the report is too old to count, so this device falls back to the plain
    // playing label although its session runs on.
    store->setLiveApp(stale, QStringLiteral("Old game"), clock.now().addSecs(-181));
    // A fresh application without a session must not make the device look busy: it keeps the free
    // tag.
    store->setLiveApp(free, QStringLiteral("Idle app"), clock.now());
    reload();
    const auto apps = store->liveAppsByDevice(clock.now());
    const LauncherPalette &pal = *LauncherPalette::forTheme(ThemeId::braxDark);
    struct Case
    {
        qint64 id;
        QString tag;
        QColor color;
        bool busy;
        bool screenOff;
        bool warning;
    };
    const std::vector<Case> cases = {
        {free, tvText("آزاد"), pal.success, false, false, false},
        {repair, tvStatusLabel(TvStatus::offline), pal.textMuted, false, true, false},
        {app, QStringLiteral("CS2"), pal.accent, true, false, false},
        {stale, tvStatusLabel(TvStatus::playing), pal.accent, true, false, false},
        {ending, QStringLiteral("FIFA"), pal.warning, true, false, true},
        {9999, QString(), QColor(DeviceVisual::grey().color), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const DeviceVisual v = TvMap::buildVisual(floor(), c.id, apps, true, pal);
        EXPECT_EQ(v.tag.value_or(QString()), c.tag);
        EXPECT_EQ(QColor::fromRgba(v.color), c.color);
        EXPECT_EQ(v.busy, c.busy);
        EXPECT_EQ(v.screenOff, c.screenOff);
        EXPECT_EQ(v.warning, c.warning);
        EXPECT_FALSE(v.alert);
    }
    // Games off: the status label instead of the game.
    EXPECT_EQ(TvMap::buildVisual(floor(), app, apps, false, pal).tag, tvStatusLabel(TvStatus::playing));
}
