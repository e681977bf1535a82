/*
 * Checks the TV list of busy devices in three layers: the arithmetic of paging, the collection of
 * rows and texts from a floor snapshot, and the widget that turns pages. The first layer calls
 * static functions with plain numbers and needs no fixture. The others write devices and sessions
 * to the store, reload the floor, and pass the collected result on, so a change in the store
 * counts only after reload().
 */
#include "tv_board_fixture.h"

#include "features/common/text_format.h"
#include "features/tv/now_playing_list.h"

namespace {

// An empty subclass gives these tests a suite name of their own. The paging tests use another name
// because GoogleTest doesn't allow TEST and TEST_F in one suite.
class NowPlayingTest : public TvBoardTest
{
};

} // namespace

TEST(NowPlayingPaging, RowsPerPageFollowTheHeight)
{
    struct Case
    {
        const char *name;
        qreal height;
        bool hasFree;
        int rows;
        int counter;
        // Expected rows per page, number of pages, and index of the page shown, in that order.
        NowPlayingList::Paging want;
    };
    // Pages are rows divided by rows per page, rounded up, and at least one: 9 rows at 7 make 2,
    // and 0 rows make 1. The page shown is the counter modulo the pages, so 3 over 2 pages gives 1
    // and 5 over a single page gives 0.
    const std::vector<Case> cases = {
        {"700 px with free names: the upper limit", 700, true, 9, 0, {7, 2, 0}},
        {"200 px: the lower limit", 200, true, 3, 0, {2, 2, 0}},
        {"300 px without free names", 300, false, 3, 0, {3, 1, 0}},
        {"no rows is one page", 700, false, 0, 5, {7, 1, 0}},
        {"the counter turns modulo the pages", 700, true, 9, 3, {7, 2, 1}},
        {"seven rows fit one page", 700, true, 7, 1, {7, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NowPlayingList::Paging got = NowPlayingList::paging(c.height, 1.0, c.rows, c.hasFree, c.counter);
        EXPECT_EQ(got.perPage, c.want.perPage);
        EXPECT_EQ(got.pages, c.want.pages);
        EXPECT_EQ(got.shown, c.want.shown);
    }
}

TEST(NowPlayingPaging, FreeNamesStopAtFourteen)
{
    QStringList names;
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("PC %1").arg(i);
    // Twenty names are cut after the fourteenth and end in an ellipsis. Three names are listed in
    // full without one.
    const QString line = NowPlayingList::freeLine(names);
    EXPECT_TRUE(line.startsWith(QStringLiteral("PC 1، PC 2، ")));
    EXPECT_TRUE(line.endsWith(QStringLiteral("PC 14 …")));
    EXPECT_EQ(NowPlayingList::freeLine(names.mid(0, 3)), QStringLiteral("PC 1، PC 2، PC 3"));
}

// Rows in snapshot order; free devices by name; devices under maintenance nowhere.
TEST_F(NowPlayingTest, CollectsRowsFreeNamesAndTheirTexts)
{
    const qint64 fresh = device(QStringLiteral("PC 1"));
    const qint64 limited = device(QStringLiteral("PC 2"));
    const qint64 paused = device(QStringLiteral("PC 3"));
    const qint64 free = device(QStringLiteral("PC 4"));
    const qint64 repair = device(QStringLiteral("PC 5"));
    const qint64 console = device(QStringLiteral("PS 1"), DeviceKind::console);
    // Created after the console, and expected after it below, so rows follow the order of creation
    // and are not sorted by name.
    const qint64 long_ = device(QStringLiteral("PC 6"));
    const qint64 over = device(QStringLiteral("PC 7"));
    store->setMaintenance(repair, true);
    // The second argument is the time played in seconds, the optional third the time bought in
    // minutes. 45 s is short enough to read as "just started".
    playing(fresh, 45);
    playing(limited, 35 * 60, 60); // 25 min left
    const qint64 p = playing(paused, 600, 60);
    store->pauseSession(p);
    const qint64 c = playing(console, 12 * 60);
    // The console's game is set on its session, whereas the PCs get theirs from the live app
    // reports below.
    store->setSessionGame(c, QStringLiteral("FIFA 25"));
    playing(long_, 130 * 60);
    playing(over, 70 * 60, 60); // time up, still open
    store->setLiveApp(fresh, QStringLiteral("Valorant"), clock.now());
    store->setLiveApp(limited, QStringLiteral("Dota 2"), clock.now().addSecs(-200)); // too old
    // Makes the floor read the sessions, the pause and the maintenance flag written above.
    reload();
    const std::map<qint64, QString> apps = store->liveAppsByDevice(clock.now());

    const NowPlayingList::Collected got = NowPlayingList::collect(floor(), apps, true, clock.now());
    EXPECT_EQ(got.freeNames, QStringList{QStringLiteral("PC 4")});
    (void)free;
    struct Want
    {
        QString name;
        TvStatus status;
        std::optional<QString> game;
        QString right;
        bool bar;
    };
    // Hours are cut and not rounded: 130 minutes read as 2 hours and 70 as 1. A bar needs a
    // running session with bought time left, so neither the paused PC 3 nor the expired PC 7 has
    // one.
    const std::vector<Want> want = {
        {QStringLiteral("PC 1"), TvStatus::playing, QStringLiteral("Valorant"), tvText("تازه شروع شد"), false},
        {QStringLiteral("PC 2"), TvStatus::playing, std::nullopt,
         tvText("آزاد میشود ") + formatHm(clock.now().addSecs(25 * 60)), true},
        {QStringLiteral("PC 3"), TvStatus::paused, std::nullopt, tvText("استراحت"), false},
        {QStringLiteral("PS 1"), TvStatus::playing, QStringLiteral("FIFA 25"), tvText("۱۲ دقیقه است"), false},
        {QStringLiteral("PC 6"), TvStatus::playing, std::nullopt, tvText("۲ ساعت است"), false},
        {QStringLiteral("PC 7"), TvStatus::playing, std::nullopt, tvText("۱ ساعت است"), false},
    };
    // Stops the test on a wrong count, because the loop indexes the collected rows by the expected
    // ones.
    ASSERT_EQ(got.rows.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name.toStdString());
        const NowPlayingList::Row &row = got.rows[i];
        EXPECT_EQ(row.device.name, want[i].name);
        EXPECT_EQ(row.status, want[i].status);
        EXPECT_EQ(row.game, want[i].game);
        EXPECT_EQ(NowPlayingList::rightText(row), want[i].right);
        EXPECT_EQ(NowPlayingList::progress(row).has_value(), want[i].bar);
    }
    // 35 of 60 minutes played.
    EXPECT_NEAR(*NowPlayingList::progress(got.rows[1]), 35.0 / 60.0, 1e-6);

    // Without games, no row names one.
    for (const auto &row : NowPlayingList::collect(floor(), apps, false, clock.now()).rows)
        EXPECT_FALSE(row.game);
}

// 9 busy devices at 7 a page: two pages, "۱ / ۲" and "۲ / ۲" turning with the
// counter; a turn cross-fades.
TEST_F(NowPlayingTest, NineBusyDevicesMakeTwoPages)
{
    // Nine sessions are two more than the seven rows that fit at this height.
    for (int i = 1; i <= 9; ++i)
        playing(device(QStringLiteral("PC %1").arg(i)), 300);
    reload();
    NowPlayingList list(&host.window);
    list.resize(460, 700);
    list.show();
    // The first data has nothing to fade from, so it appears at once.
    list.setData(NowPlayingList::collect(floor(), {}, true, clock.now()), 1.0, 0);
    EXPECT_EQ(list.currentPaging().pages, 2);
    EXPECT_EQ(list.currentPaging().shown, 0);
    EXPECT_FALSE(list.fading());
    // Same rows, with the counter moved from 0 to 1, so the fade comes from the page turn alone.
    list.setData(NowPlayingList::collect(floor(), {}, true, clock.now()), 1.0, 1);
    EXPECT_EQ(list.currentPaging().shown, 1);
    EXPECT_TRUE(list.fading());
    EXPECT_TRUE(waitFor([&] { return !list.fading(); }, 1500));
    // Counter 2 over two pages wraps round to the first page.
    list.setData(NowPlayingList::collect(floor(), {}, true, clock.now()), 1.0, 2);
    EXPECT_EQ(list.currentPaging().shown, 0);
}
