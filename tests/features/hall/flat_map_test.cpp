#include "features/hall/flat_map.h"

#include "core/map_position.h"
#include "features/hall/device_tile.h"
#include "hall_page_fixture.h"

#include <cmath>

namespace {

class FlatMapTest : public HallPageTest
{
protected:
    void SetUp() override
    {
        HallPageTest::SetUp();
        pc = device(QStringLiteral("PC 1"));
        other = device(QStringLiteral("PC 2"));
        map = new FlatMap(floor(), state, nullptr, &host.window);
        map->setGeometry(0, 0, 800, 500);
        map->show();
        connect();
        map->rebuild();
    }

    // The page rebuilds the map on every change of the controller.
    void connect()
    {
        QObject::connect(&floor(), &FloorController::changed, map, [this] { map->rebuild(); });
    }

    Device stored(qint64 id) { return *store->device(id); }

    // Where the tile stands on screen for a stored position: over the spans
    // below the hint's band.
    QPoint at(double x, double y) const
    {
        return QPointF(x * map->spans().width(), map->topBand() + y * map->spans().height()).toPoint();
    }

    // A drag of the tile by the given steps with the left button held.
    void drag(qint64 id, const std::vector<QPoint> &steps)
    {
        DeviceTile *tile = map->tileOf(id);
        ASSERT_TRUE(tile);
        QPoint global = tile->mapToGlobal(tile->rect().center());
        QTest::mousePress(tile, Qt::LeftButton, {}, tile->mapFromGlobal(global));
        for (const QPoint &step : steps) {
            global += step;
            QMouseEvent move(QEvent::MouseMove, tile->mapFromGlobal(QPointF(global)), QPointF(global),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tile, &move);
        }
        QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->mapFromGlobal(global));
    }

    // The stored place of a device dropped at (x, y) on an empty hall.
    static QPointF snapped(const Device &d, double x, double y, const IsoArea &area)
    {
        const auto [gx, gy] = normalizedToCell(d.effectiveModel(), d.rot, area, x, y);
        return cellToNormalized(gx, gy, d.effectiveModel(), d.rot, area);
    }

    FloorPageState state;
    FlatMap *map = nullptr;
    qint64 pc = 0;
    qint64 other = 0;
};

} // namespace

TEST(FlatMapLayout, TileSizeFollowsThePanelWidthWithinItsClamps)
{
    struct Case
    {
        qreal width;
        qreal w;
        qreal h;
    };
    const Case cases[] = {
        {300, 104, 104}, {600, 104, 104}, {705, 105, 104.15}, {800, 119.83, 106.37}, {1031.7, 156, 111.8},
        {1920, 156, 111.8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const QSizeF s = FlatMap::tileSize(c.width);
        EXPECT_NEAR(s.width(), c.w, 0.01);
        EXPECT_NEAR(s.height(), c.h, 0.01);
    }
}

TEST_F(FlatMapTest, TilesStandAtTheirStoredPositionsOverTheSpans)
{
    const QSizeF tile = FlatMap::tileSize(800);
    EXPECT_NEAR(map->spans().width(), 800 - tile.width(), 1e-9);
    EXPECT_NEAR(map->spans().height(), 500 - map->topBand() - tile.height(), 1e-9);
    const Device d = stored(pc);
    EXPECT_EQ(map->tileOf(pc)->pos(), at(d.x, d.y));
    // A later device's tile lies over an earlier one.
    const QList<QObject *> kids = map->children();
    EXPECT_GT(kids.indexOf(map->tileOf(other)), kids.indexOf(map->tileOf(pc)));

    // A panel narrower and lower than a tile: every tile at the corner under
    // the band.
    map->resize(90, 60);
    EXPECT_EQ(map->spans(), QSizeF(1, 1));
    EXPECT_EQ(map->tileOf(other)->pos(), QPoint(0, map->topBand()));
}

TEST_F(FlatMapTest, ADropIsStoredAndSnappedToAFreeCell)
{
    map->setEditing(true);
    const Device before = stored(pc);
    const QPoint start = map->tileOf(pc)->pos();
    drag(pc, {{30, 10}, {170, 90}});
    const Device after = stored(pc);
    const QPointF drop(double(start.x() + 200) / map->spans().width(),
                       double(start.y() - map->topBand() + 100) / map->spans().height());
    const QPointF expected = snapped(before, drop.x(), drop.y(), store->floorArea());
    EXPECT_NEAR(after.x, expected.x(), 1e-3);
    EXPECT_NEAR(after.y, expected.y(), 1e-3);
    EXPECT_TRUE(after.gx && after.gy);
    EXPECT_TRUE(state.dragOffsets.isEmpty());
    // Redrawn where the file holds it, not at the drop point.
    EXPECT_EQ(map->tileOf(pc)->pos(), at(after.x, after.y));
}

TEST_F(FlatMapTest, ADragPastTheEdgeStopsThereAndStoresTheEdge)
{
    map->setEditing(true);
    DeviceTile *tile = map->tileOf(pc);
    QPoint global = tile->mapToGlobal(tile->rect().center());
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->mapFromGlobal(global));
    const auto moveBy = [&](QPoint step) {
        global += step;
        QMouseEvent move(QEvent::MouseMove, tile->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
    };
    moveBy({1500, 0});
    EXPECT_EQ(tile->x(), std::lround(map->spans().width()));
    // The offset itself is not clamped: coming back 600 leaves it at the edge.
    moveBy({-600, 0});
    EXPECT_EQ(tile->x(), std::lround(map->spans().width()));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->mapFromGlobal(global));
    const Device after = stored(pc);
    const IsoArea area = store->floorArea();
    const auto [gx, gy] = normalizedToCell(after.effectiveModel(), after.rot, area, 1.0, after.y);
    EXPECT_EQ(after.gx, gx);
    Q_UNUSED(gy);
}

TEST_F(FlatMapTest, TapsAndDragsFollowTheEditingSwitch)
{
    const quint64 commits = store->commits();
    const Device before = stored(pc);
    // Not editing: a drag moves nothing.
    drag(pc, {{40, 0}, {60, 50}});
    EXPECT_EQ(store->commits(), commits);
    EXPECT_EQ(map->tileOf(pc)->pos(), at(before.x, before.y));
    EXPECT_TRUE(state.dragOffsets.isEmpty());
    EXPECT_EQ(map->tileOf(pc)->cursor().shape(), Qt::PointingHandCursor);

    // Editing: a tap does nothing; a drag that comes back stores the place again.
    map->setEditing(true);
    EXPECT_EQ(map->tileOf(pc)->cursor().shape(), Qt::SizeAllCursor);
    click(map->tileOf(pc));
    EXPECT_EQ(store->commits(), commits);
    drag(pc, {{30, 0}, {-30, 0}});
    EXPECT_GT(store->commits(), commits);
    EXPECT_TRUE(stored(pc).gx.has_value());
}

TEST_F(FlatMapTest, ARefusedDropIsShownAndTheTileGoesBack)
{
    map->setEditing(true);
    const Device before = stored(pc);
    store->db().exec("CREATE TRIGGER frozen BEFORE UPDATE ON devices BEGIN SELECT RAISE(ABORT, 'busy'); END");
    drag(pc, {{50, 0}, {150, 120}});
    EXPECT_EQ(toastText(), QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"));
    EXPECT_EQ(stored(pc).x, before.x);
    EXPECT_TRUE(state.dragOffsets.isEmpty());
    EXPECT_EQ(map->tileOf(pc)->pos(), at(before.x, before.y));
}

TEST_F(FlatMapTest, FilteredTilesFadeButStayInPlaceAndDraggable)
{
    state.query = QStringLiteral("PC 2");
    map->setEditing(true);
    map->rebuild();
    EXPECT_EQ(map->targetOpacity(pc), FlatMap::dimOpacity);
    EXPECT_EQ(map->targetOpacity(other), 1.0);
    EXPECT_TRUE(waitFor([&] { return std::abs(map->tileOf(pc)->opacity() - FlatMap::dimOpacity) < 1e-6; }));
    const Device before = stored(pc);
    EXPECT_EQ(map->tileOf(pc)->pos(), at(before.x, before.y));
    drag(pc, {{40, 0}, {100, 40}});
    EXPECT_TRUE(stored(pc).gx.has_value());
}

TEST_F(FlatMapTest, TilesCoveredWholeByLaterOnesAreNotDrawn)
{
    // PC 2 stands exactly over PC 1.
    store->db().exec("UPDATE devices SET x = 0.5, y = 0.5");
    floor().reload();
    EXPECT_TRUE(map->tileOf(pc)->isHidden());
    EXPECT_FALSE(map->tileOf(other)->isHidden());
    // A faded tile on top hides nothing.
    state.query = QStringLiteral("PC 1");
    map->rebuild();
    EXPECT_FALSE(map->tileOf(pc)->isHidden());
    state.query.clear();
    map->rebuild();
    EXPECT_TRUE(map->tileOf(pc)->isHidden());
    // Dragging the upper one away shows the lower one again.
    map->setEditing(true);
    drag(other, {{30, 0}, {170, 0}});
    EXPECT_FALSE(map->tileOf(pc)->isHidden());
}

TEST_F(FlatMapTest, ANewSecondRepaintsOnlyTheClockLineOfRunningTiles)
{
    hourly();
    session(pc, 600, 60);
    floor().reload();
    DeviceTile *running = map->tileOf(pc);
    DeviceTile *idle = map->tileOf(other);
    ASSERT_TRUE(running && idle);
    running->lookAnimation()->setCurrentTime(DeviceTile::lookMs);
    ASSERT_TRUE(waitFor([&] { return running->stillRenders() > 0 && idle->stillRenders() > 0; }));
    QApplication::processEvents();
    const int runningStills = running->stillRenders();
    const int idleStills = idle->stillRenders();
    PaintLog runningLog(running);
    PaintLog idleLog(idle);

    for (int second = 1; second <= 3; ++second) {
        advance(1);
        ASSERT_TRUE(waitFor([&] { return runningLog.regions.size() >= std::size_t(second); })) << second;
    }
    QApplication::processEvents();
    // The clock's line at the bottom (the amount holds within its quarter
    // hour); the idle tile is not painted at all.
    const QRect painted = runningLog.all().boundingRect();
    EXPECT_GE(painted.top(), running->height() / 2);
    EXPECT_LT(painted.height(), running->height() / 3);
    EXPECT_TRUE(idleLog.regions.empty());
    // The still picture is drawn once and kept across the ticks.
    EXPECT_EQ(running->stillRenders(), runningStills);
    EXPECT_EQ(idle->stillRenders(), idleStills);

    // Five minutes before the end the state and its look change: the whole
    // tile is drawn again, its picture made again.
    runningLog.regions.clear();
    advance(60 * 60 - 600 - 5 * 60);
    EXPECT_EQ(running->state(), DeviceState::warning);
    running->lookAnimation()->setCurrentTime(DeviceTile::lookMs);
    ASSERT_TRUE(waitFor([&] { return runningLog.all().boundingRect() == running->rect(); }));
    EXPECT_GT(running->stillRenders(), runningStills);
}
