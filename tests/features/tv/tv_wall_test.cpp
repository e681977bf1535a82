#include "tv_board_fixture.h"

#include "core/tv_feed.h"
#include "core/tv_notice.h"
#include "core/weather_service.h"
#include "features/tv/marquee.h"
#include "features/tv/now_playing_list.h"
#include "features/tv/tv_availability_row.h"
#include "features/tv/tv_map.h"
#include "features/tv/tv_marquee_bar.h"
#include "features/tv/tv_settings.h"
#include "features/tv/tv_time.h"
#include "features/tv/tv_wall.h"
#include "features/tv/tv_wall_header.h"
#include "features/tv/tv_location_card.h"
#include "features/tv/tv_weather_card.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/kit/palette_scope.h"

#include <QSignalSpy>

namespace {

class TvWallTest : public TvBoardTest
{
protected:
    void SetUp() override
    {
        TvBoardTest::SetUp();
        ASSERT_TRUE(standin.listen());
        m_oldApi = qgetenv("BRAX_API_BASE_URL");
        qputenv("BRAX_API_BASE_URL", standin.baseUrl().toUtf8());
    }
    ~TvWallTest() override
    {
        delete wall;
        qputenv("BRAX_API_BASE_URL", m_oldApi);
    }

    // Reloads the floor first so it has the rows a test has just stored, and returns only after
    // the wall's first load, so callers can read settings and notices at once. It does not remove
    // an earlier wall: a test that opens several must delete the old one first.
    TvWall &open(QSize size = QSize(1280, 800), std::function<void()> onExit = {},
                 std::optional<QString> logo = std::nullopt, WeatherService *weather = nullptr)
    {
        reload();
        TvInfo info;
        info.gamenetId = QStringLiteral("hall-pages");
        info.name = tvText("گیمنت آرکید");
        info.logo = logo;
        info.weather = weather;
        wall = new TvWall(floor(), info, std::move(onExit), TvWall::defaultRotateEvery, &host.window);
        wall->resize(size);
        wall->show();
        EXPECT_TRUE(waitFor([&] { return wall->loads() > 0; }));
        return *wall;
    }

    CloudStandin standin;
    TvWall *wall = nullptr;

private:
    QByteArray m_oldApi;
};

} // namespace

TEST(TvWallScale, FollowsTheHeightWithinLimits)
{
    // The scale is the height divided by 1000, held between 0.55 and 2.2: 1080 gives 1.08, 400
    // would give 0.4 and is raised to 0.55, 3000 would give 3 and is lowered to 2.2. Width has no
    // part in it: 1280 appears with both 0.55 and 0.8.
    const std::vector<std::pair<QSize, qreal>> cases = {
        {{1920, 1080}, 1.08}, {{1280, 400}, 0.55}, {{1920, 3000}, 2.2}, {{3840, 2160}, 2.16}, {{1280, 800}, 0.8}};
    for (const auto &[size, s] : cases)
        EXPECT_DOUBLE_EQ(TvWall::scaleFor(size), s) << size.width() << "x" << size.height();
}

TEST(TvMarqueeLine, WelcomeOrMessageThenTheGames)
{
    const QString gap = QString(8, u' ') + QStringLiteral("✦") + QString(8, u' ');
    const QString welcome = tvText("خوش آمدید! سیستم آزاد را روی نقشه ببینید و به صندوق بگویید");
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine << QStringLiteral("G%1").arg(i);
    struct Case
    {
        const char *name;
        QString message;
        QStringList games;
        bool showGames;
        QString line;
    };
    // The message is trimmed first, so one of blanks alone counts as empty and brings the welcome
    // text. The gap is added only when a list of games follows, and that list stops after eight of
    // the nine names.
    const std::vector<Case> cases = {
        {"empty message, two games", QString(), {QStringLiteral("A"), QStringLiteral("B")}, true,
         welcome + gap + tvText("الان در حال بازی: ") + QStringLiteral("A، B")},
        {"games off", QString(), {QStringLiteral("A")}, false, welcome},
        {"blank message and no games", QStringLiteral("   "), {}, true, welcome},
        {"own message trimmed", tvText("  تخفیف شب  "), {}, true, tvText("تخفیف شب")},
        {"at most eight games", tvText("سلام"), nine, true,
         tvText("سلام") + gap + tvText("الان در حال بازی: ") + nine.mid(0, 8).join(QStringLiteral("، "))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TvMarqueeBar::lineOf(c.message, c.games, c.showGames), c.line);
    }
}

TEST(TvAvailabilityCard, FreeFullOrNone)
{
    struct Case
    {
        int free;
        int total;
        bool full;
        QString value;
        QString rest;
        double fraction;
    };
    // The fraction is the part in use, not the part free: 3 free of 4 gives 1/4. With no seats at
    // all the card shows a dash and 0 and avoids a division by zero, and it does not count as full
    // although nothing is free.
    const std::vector<Case> cases = {
        {0, 4, true, tvText("پر است"), QString(), 1.0},
        {0, 0, false, tvText("—"), QString(), 0.0},
        {3, 4, false, tvText("۳"), tvText("آزاد از ۴"), 0.25},
        {4, 4, false, tvText("۴"), tvText("آزاد از ۴"), 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        const auto card = TvAvailabilityRow::cardOf(c.free, c.total);
        EXPECT_EQ(card.full, c.full);
        EXPECT_EQ(card.value, c.value);
        EXPECT_EQ(card.rest, c.rest);
        EXPECT_DOUBLE_EQ(card.fraction, c.fraction);
    }
    TvAvailabilityRow::Figures f;
    f.counts.pcTotal = 2;
    f.counts.consoleTotal = 1;
    f.playing = 4; // not held to 1
    // Two PCs and one console make 3 seats, so 4 playing gives 4/3. The value may pass 1 and
    // whoever draws it has to cope with that. Without seats the result is 0.
    EXPECT_DOUBLE_EQ(TvAvailabilityRow::playingFraction(f), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(TvAvailabilityRow::playingFraction({}), 0.0);
}

TEST(TvWallHeaderNames, WeekdaysFromMonday)
{
    const QStringList want = {tvText("دوشنبه"), tvText("سهشنبه"), tvText("چهارشنبه"), tvText("پنجشنبه"),
                              tvText("جمعه"), tvText("شنبه"), tvText("یکشنبه")};
    // Days count from 1 for Monday to 7 for Sunday, the numbering QDate uses, hence the index d -
    // 1.
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(TvWallHeader::weekdayName(d), want[d - 1]);
}

// The marquee crosses at 90 px a second, at least 12 s and at most 240 s, and
// lays its text out once.
TEST(TvMarquee, SpeedAndLayout)
{
    KitHost host;
    Marquee m(&host.window);
    m.resize(900, 40);
    m.show();
    const AppTextStyle style = appTextStyle(17);
    m.setText(QString(u'م').repeated(400), style);
    // The text has to cross its own width plus the widget's. At 90 px a second, paths under 1080
    // px are held at 12 s and those over 21600 px at 240 s.
    const double travel = m.textWidth() + 900;
    EXPECT_NEAR(m.durationMs() / 1000.0, std::clamp(travel / 90.0, 12.0, 240.0), 0.6);
    // At 0 the text lies just outside the left edge and at 1 just outside the right one, so it
    // moves from left to right and is fully hidden when the loop starts over.
    EXPECT_DOUBLE_EQ(m.offsetAt(0), -m.textWidth());
    EXPECT_DOUBLE_EQ(m.offsetAt(1), 900.0);
    const int layouts = m.layouts();
    // repaint() paints immediately, so a layout done while painting would already be in the count
    // read below.
    for (int i = 0; i < 5; ++i)
        m.repaint();
    m.setText(QString(u'م').repeated(400), style); // the same text
    EXPECT_EQ(m.layouts(), layouts);
    m.setText(QStringLiteral("کوتاه"), style);
    EXPECT_EQ(m.durationMs(), 12000); // short lines take 12 s
}

TEST_F(TvWallTest, LoadsWhatTheMainApplicationStored)
{
    const qint64 a = device(QStringLiteral("PC 1"));
    playing(a, 300);
    store->setLiveApp(a, QStringLiteral("Valorant"), clock.now());
    TvSettings settings;
    settings.message = tvText("تخفیف ویژه");
    // The city flag defaults to on, so it is switched off here to show that the stored value
    // reaches the map.
    settings.city = false;
    TvSettings::save(settings, *store);
    std::vector<TvNotice> notices(2);
    notices[0].id = QStringLiteral("n1");
    notices[0].title = tvText("اول");
    notices[1].id = QStringLiteral("n2");
    notices[1].text = tvText("دوم");
    notices[1].pinned = true;
    // n2 is both later and pinned, so it has to come first in the wall's list.
    store->saveTvNotices(notices);

    TvWall &w = open();
    EXPECT_EQ(w.settings().message, tvText("تخفیف ویژه"));
    EXPECT_FALSE(w.settings().city);
    ASSERT_EQ(w.notices().size(), 2u);
    EXPECT_EQ(w.notices()[0].id, QStringLiteral("n2")); // pinned first
    EXPECT_EQ(w.liveApps().at(a), QStringLiteral("Valorant"));
    EXPECT_EQ(w.marqueeLine(), tvText("تخفیف ویژه") + QString(8, u' ') + QStringLiteral("✦") + QString(8, u' ') +
                                   tvText("الان در حال بازی: Valorant"));
    EXPECT_FALSE(w.map().input().city);

    // A change written later shows after the next reload.
    settings.message = tvText("پیام تازه");
    TvSettings::save(settings, *store);
    // The new text is checked straight afterwards, so the wall must have read the store by the
    // time reload() returns.
    reload();
    EXPECT_EQ(w.settings().message, tvText("پیام تازه"));
    // The feed asked the stand-in once, for all three lists.
    EXPECT_TRUE(waitFor([&] { return standin.http().count("GET", QStringLiteral("/promo-banners")) == 1; }));
    EXPECT_EQ(standin.http().count("GET", QStringLiteral("/content")), 1);
}

TEST_F(TvWallTest, NarrowBoardHasNoRightColumn)
{
    TvWall &w = open(QSize(900, 700));
    EXPECT_FALSE(w.rightColumnShown());
    // isVisibleTo asks about the widget relative to the wall, so the answer does not depend on the
    // window itself being shown.
    EXPECT_FALSE(w.nowPlaying().isVisibleTo(&w));
    // The same wall is resized, so the column has to follow the width while running and not just
    // at the start.
    w.resize(1920, 1080);
    EXPECT_TRUE(w.rightColumnShown());
    EXPECT_TRUE(w.nowPlaying().isVisibleTo(&w));
}

// The map turns only while rotation is on; the frame ticker publishes the
// fast time at the budget and the slow time at most every 66 ms.
TEST_F(TvWallTest, TurnsAndTicks)
{
    TvSettings off;
    off.rotate = false;
    TvSettings::save(off, *store);
    TvWall &w = open();
    // Stops the wall's own ticking, so only the tickFrame calls below move the two clocks.
    w.pauseAnimation();
    EXPECT_EQ(w.rotation(), 0);

    QSignalSpy fast(&w.time(), &TvTime::changed);
    QSignalSpy slow(&w.slowTime(), &TvTime::changed);
    // The ticks run from 10 ms to 600 ms. A budget of 16.7 ms is first passed at 20 ms, which
    // gives about 30 fast changes. 66 ms is first passed at 70 ms, which gives about 8 slow ones.
    // The bands leave room for a step more or less.
    for (int i = 1; i <= 60; ++i)
        w.tickFrame(i * 0.010);
    // 10 ms steps at a 1/60 s budget: about every other step; 0.6 s of slow time: 9 at most.
    EXPECT_GE(fast.count(), 25);
    EXPECT_LE(fast.count(), 40);
    EXPECT_LE(slow.count(), 10);
    EXPECT_GE(slow.count(), 7);
}

// The regions a widget was painted in.
struct PaintSpy : QObject
{
    // Collects until it is reset, so several paints in one step add up. It holds only what the
    // watched widget itself painted, not its children.
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // Returning false passes the event on, so the widget still paints as usual.
        return false;
    }
};

// Between two steps of the glows only the twinkling stars (and the parts that
// move on the same clock) are painted again; a step of the glows paints all.
TEST_F(TvWallTest, BackgroundRepaintsOnlyWhatMoved)
{
    TvWall &w = open(QSize(1280, 800));
    w.pauseAnimation();
    // Lets the paints left over from opening finish before the spy starts to listen.
    QApplication::processEvents();
    PaintSpy board;
    w.installEventFilter(&board);
    const auto area = [](const QRegion &r) {
        qint64 a = 0;
        for (const QRect &rect : r)
            a += qint64(rect.width()) * rect.height();
        return a;
    };
    const qint64 whole = qint64(w.width()) * w.height();
    // Glow steps last half a second: 0.2 and 0.3 stay in the step of 0.1, 0.55 enters the next one
    // and 0.6 stays there. The first row is expected to paint everything as well.
    const struct
    {
        double t;
        bool all;
    } steps[] = {{0.1, true}, {0.2, false}, {0.3, false}, {0.55, true}, {0.6, false}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.t);
        board.painted = QRegion();
        // Published directly, so the 66 ms limit of the frame ticker plays no part here.
        w.slowTime().publish(step.t);
        // Delivers the window's queued repaint now, so the region is complete when it is checked.
        // Without this the updates would still be waiting in the event queue.
        QCoreApplication::sendPostedEvents(w.window(), QEvent::UpdateRequest);
        if (step.all) {
            EXPECT_EQ(board.painted.boundingRect(), w.rect());
        } else {
            EXPECT_FALSE(board.painted.isEmpty());
            // A quarter of 1280 x 800 is 256000 pixels; the stars and the other parts on this
            // clock must stay below it together.
            EXPECT_LT(area(board.painted), whole / 4);
        }
    }
}

// The map, its cards and the background around it move on every frame, and
// the map is painted once a frame.
TEST_F(TvWallTest, MapPaintedOncePerFrame)
{
    TvWall &w = open(QSize(1280, 800));
    w.pauseAnimation();
    QApplication::processEvents();
    ASSERT_NE(w.locationCard(), nullptr);
    ASSERT_TRUE(w.locationCard()->isVisible());
    int painted = 0;
    for (int i = 1; i <= 40; ++i) {
        const int before = w.map().frames();
        // Ticks are 33 ms apart, longer than the frame budget, so each one is due for a new frame.
        w.tickFrame(i / 30.0);
        QCoreApplication::sendPostedEvents(w.window(), QEvent::UpdateRequest);
        const int paints = w.map().frames() - before;
        // Updates from the map, its cards and the background must merge into one paint; a second
        // would mean the map is drawn twice for the same frame.
        EXPECT_LE(paints, 1) << i;
        painted += paints;
    }
    // Without this lower limit the test would also pass if the map were not painted at all.
    EXPECT_GE(painted, 30);
}

TEST_F(TvWallTest, EscapeLeavesOnlyWithAnExitAction)
{
    int exits = 0;
    TvWall &w = open(QSize(1280, 800), [&] { ++exits; });
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    EXPECT_EQ(exits, 1);
    // An accepted key counts as handled and is not passed on to the parent widget.
    EXPECT_TRUE(esc.isAccepted());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&w, &other);
    EXPECT_EQ(exits, 1);
}

// The board is dark even inside a window of the light theme.
TEST_F(TvWallTest, DarkUnderALightTheme)
{
    // The light theme is set before the wall is built, so the wall would take it over if it had no
    // palette of its own.
    host.controller.setTheme(ThemeId::braxLight);
    TvWall &w = open();
    EXPECT_TRUE(PaletteScope::of(&w)->isDark);
    EXPECT_TRUE(PaletteScope::of(&w.nowPlaying())->isDark);
}

// The logo loads only from http or https with a host; anything else shows
// the emblem without a request.
TEST_F(TvWallTest, LogoOnlyFromTheWeb)
{
    struct Case
    {
        const char *name;
        QString logo;
        bool shown;
        bool asked;
    };
    const std::vector<Case> cases = {
        {"the stand-in's logo", standin.baseUrl() + QString::fromLatin1(CloudStandin::logoPath), true, true},
        {"not a picture", standin.baseUrl() + QString::fromLatin1(CloudStandin::brokenLogoPath), false, true},
        {"a local file", QStringLiteral("file:///etc/hostname"), false, false},
        {"a resource", QStringLiteral("qrc:/fonts/logo.png"), false, false},
        {"no host", QStringLiteral("https:///logo.png"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // open() would otherwise leave the previous wall in the window, where its logo request
        // could be counted for this case.
        delete wall;
        wall = nullptr;
        standin.http().clearScripts();
        const int before = standin.http().count("GET", QStringLiteral("/uploads/{name}"));
        TvWall &w = open(QSize(1280, 800), {}, c.logo);
        const auto asked = [&] { return standin.http().count("GET", QStringLiteral("/uploads/{name}")) > before; };
        // Expected results end the wait as soon as they arrive. Something that must not happen
        // gives no signal, so a fixed pause follows before both flags are checked.
        if (c.shown)
            EXPECT_TRUE(waitFor([&] { return w.header().showsLogo(); }, 5000));
        else if (c.asked)
            EXPECT_TRUE(waitFor(asked, 5000));
        // Time for a request or a picture that should not come.
        QTest::qWait(400);
        EXPECT_EQ(w.header().showsLogo(), c.shown);
        EXPECT_EQ(asked(), c.asked);
    }
}

// The cards over the map: the place always (with a weather service), the
// weather only while its reading is at most 6 h old; none on a small map.
TEST_F(TvWallTest, WeatherCardOnlyForAFreshReading)
{
    GamenetPlace place;
    place.city = tvText("شیراز");
    place.lat = 29.6;
    place.lon = 52.5;
    // The place is stored once, before the loop, because every case uses the same one.
    store->setMeta(QStringLiteral("wx.place"), QString::fromStdString(place.toJson().dump()));
    struct Case
    {
        const char *name;
        qint64 ageHours;
        QSize size;
        bool location;
        bool weather;
    };
    const std::vector<Case> cases = {
        {"fresh", 1, QSize(1920, 1080), true, true},
        {"seven hours old", 7, QSize(1920, 1080), true, false},
        {"map too low", 1, QSize(900, 500), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delete wall;
        wall = nullptr;
        WeatherInfo reading;
        reading.temp = 21;
        reading.city = tvText("شیراز");
        // The age is turned into milliseconds: 1 hour is 3600000, and 7 hours are 25200000, past
        // the limit of 21600000 for 6 hours. The fixture's clock is used, so the age does not
        // depend on the real time.
        reading.fetchedAt = clock.ms() - c.ageHours * 3600 * 1000;
        // Stored before the service is built, so the service has this case's reading from the
        // start.
        store->setMeta(QStringLiteral("wx.cache"), QString::fromStdString(reading.toJson().dump()));
        WeatherService weather(QStringLiteral("hall-pages"), *store, false);
        TvWall &w = open(c.size, {}, std::nullopt, &weather);
        // A card that is not shown does not exist: the getters return null and not a hidden
        // widget.
        EXPECT_EQ(w.locationCard() != nullptr, c.location);
        EXPECT_EQ(w.weatherCard() != nullptr, c.weather);
        // The wall holds a pointer to the weather service, which is local to this pass of the
        // loop. It has to go before the service does, and the null keeps the next delete harmless.
        delete wall;
        wall = nullptr;
    }
}
