/*
 * Checks the dashboard page and its session cards against a store filled for each case. The usual
 * path is bootOpen, then hall and start to write devices and sessions, then makePage, and after
 * that the figures, cards and titles are read. The page chooses between its welcome view and its
 * normal view when it is built, so the hall has to exist before makePage. Start times are counted
 * back from the fixture's clock, which keeps the expected clock texts exact. Navigation requests
 * do not open anything here; a callback records them.
 */
#include "features/shell/dashboard_page.h"

#include "core/digits.h"
#include "core/endpoints.h"
#include "features/common/app_dialog.h"
#include "features/common/dialogs.h"
#include "features/common/kpi_card.h"
#include "features/common/section_title.h"
#include "features/shell/live_panel.h"
#include "features/shell/session_card.h"
#include "tests/features/shell_fixture.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_view.h"

#include <QCoreApplication>
#include <QTest>

namespace {

class DashboardTest : public ShellTest
{
protected:
    // The width includes the page's padding of 14 pixels on each side. Each call overwrites the
    // pointer, so a test that builds several pages deletes the previous one first.
    void makePage(int width = 1100)
    {
        page = new DashboardPage(*app, floor(), [this](int i) { navigated.push_back(i); }, &host->window);
        page->setGeometry(0, 0, width, 760);
        page->show();
        host->show();
    }

    // PCs cost 60,000 an hour and consoles 90,000. A failed assertion here returns from this
    // helper only; the test itself goes on.
    void hall(qint64 pcs, qint64 consoles = 0)
    {
        ASSERT_EQ(floor().run([&] { quickSetupHall(store(), pcs, 60000, consoles, 90000); }), std::nullopt);
    }

    // Starts a session on the n-th device, started minutesAgo, with a limit.
    qint64 start(std::size_t n, qint64 minutesAgo, std::optional<qint64> limit,
                 std::optional<QString> customer = std::nullopt)
    {
        // The session is back-dated through the fields' now: 56 minutes ago means 3,360 seconds
        // before the fixture's clock. A limit of std::nullopt makes it open-ended. The index is
        // not checked, so hall must have made enough devices.
        qint64 id = 0;
        EXPECT_EQ(floor().run([&] {
            const Device d = floor().devices()[n];
            StoreStartSessionFields f;
            f.now = clock.now().addSecs(-minutesAgo * 60);
            f.customer = customer;
            id = store().startSession(std::nullopt, d.id, limit, *floor().tariffFor(d), f);
        }),
                  std::nullopt);
        return id;
    }

    // Keeps the order in which the page lists its cards, so comparing the result checks the
    // sorting and the cap as well as the names.
    std::vector<QString> cardNames() const
    {
        std::vector<QString> out;
        for (SessionCard *c : page->sessionCards())
            out.push_back(c->deviceName());
        return out;
    }

    static void click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    DashboardPage *page = nullptr;
    // Page indexes asked for, in order of the calls: 1 is the floor and 7 the devices page.
    std::vector<int> navigated;
};

} // namespace

TEST_F(DashboardTest, AnEmptyHallWelcomesAndLeadsToTheDevicesPage)
{
    bootOpen();
    makePage();
    EXPECT_TRUE(page->isWelcome());
    click(reinterpret_cast<QWidget *>(page->manualButton()));
    EXPECT_EQ(navigated, std::vector<int>{7});
}

TEST_F(DashboardTest, QuickSetupFromTheWelcomeReloadsThenOpensTheFloor)
{
    bootOpen();
    makePage();
    click(reinterpret_cast<QWidget *>(page->quickSetupButton()));
    auto *dialog = host->window.findChild<AppDialog *>();
    ASSERT_NE(dialog, nullptr);
    // The snapshot is reloaded before the floor page is asked for.
    bool reloadedFirst = false;
    // At the moment the floor reports its change, navigated is still empty only if the reload came
    // first. The opposite order would open the floor page on the old snapshot.
    QObject::connect(&floor(), &FloorController::changed, &floor(), [&] { reloadedFirst = navigated.empty(); });
    click(dialog->findChild<QWidget *>(QStringLiteral("quick-setup-make")));
    EXPECT_EQ(navigated, std::vector<int>{1});
    EXPECT_TRUE(reloadedFirst);
    EXPECT_EQ(floor().devices().size(), 12u);
    // The choice of view is not revisited while the page stays open.
    EXPECT_TRUE(page->isWelcome());
}

// Dismissing the dialog without choosing must leave no trace, neither devices in the store nor a
// request for another page.
TEST_F(DashboardTest, AClosedQuickSetupChangesNothing)
{
    bootOpen();
    makePage();
    click(reinterpret_cast<QWidget *>(page->quickSetupButton()));
    auto *dialog = host->window.findChild<AppDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->pop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(navigated.empty());
    EXPECT_TRUE(floor().devices().empty());
}

TEST_F(DashboardTest, AHallWithoutSessionsShowsZeroInPlayAndTheIdlePanel)
{
    bootOpen();
    hall(3);
    ASSERT_EQ(floor().run([&] { store().setMaintenance(floor().devices()[2].id, true); }), std::nullopt);
    makePage();
    ASSERT_FALSE(page->isWelcome());
    const auto &f = page->figures();
    // The size is asserted before any indexing. The order is free devices, sessions in play,
    // today's takings with the number of closed sessions, and time played today.
    ASSERT_EQ(f.size(), 4u);
    // Devices in maintenance are not free.
    EXPECT_EQ(f[0]->value(), QStringLiteral("۲ از ۳"));
    EXPECT_EQ(f[1]->value(), QStringLiteral("۰"));
    EXPECT_EQ(f[1]->sub(), QStringLiteral("۰ تومان"));
    EXPECT_EQ(f[2]->sub(), QStringLiteral("۰ نشست بستهشده"));
    EXPECT_EQ(page->sessionsTitle()->subtitleView()->text(), QStringLiteral("الان کسی بازی نمیکند"));
    EXPECT_TRUE(page->idlePanel()->isVisible());
    EXPECT_TRUE(page->sessionCards().empty());
}

TEST_F(DashboardTest, RunningSessionsComeByNearestEndAndAtMostTwelve)
{
    bootOpen();
    hall(15);
    // Limits of 60 min started 10..21 min ago; the last three have no limit.
    for (std::size_t i = 0; i < 15; ++i)
        start(i, qint64(10 + i), i < 12 ? std::optional<qint64>(60) : std::nullopt);
    makePage();
    // The session on PC 1 has 60 - 10 = 50 minutes left and the one on PC 12 has 60 - 21 = 39, so
    // the names run from 12 down to 1. PC 13 to 15 have no end, sort last and fall off the list of
    // twelve, yet the in-play figure still counts all 15.
    std::vector<QString> expected;
    for (int i = 12; i >= 1; --i)
        expected.push_back(QStringLiteral("PC ") + faDigits(i));
    EXPECT_EQ(cardNames(), expected);
    EXPECT_EQ(page->sessionsTitle()->subtitleView()->text(), QStringLiteral("به ترتیب نزدیکترین پایان"));
    EXPECT_FALSE(page->idlePanel()->isVisible());
    EXPECT_EQ(page->figures()[1]->value(), QStringLiteral("۱۵"));
}

// PC 1 has been running far longer, but it has no end to be near to. PC 2 with 5 minutes left goes
// first.
TEST_F(DashboardTest, ALimitedSessionComesBeforeAnUnlimitedOne)
{
    bootOpen();
    hall(2);
    start(0, 100, std::nullopt);
    start(1, 55, 60);
    makePage();
    EXPECT_EQ(cardNames(), (std::vector<QString>{QStringLiteral("PC ۲"), QStringLiteral("PC ۱")}));
}

TEST_F(DashboardTest, CardsShowTheStateAndCountDownThenUpAgain)
{
    bootOpen();
    hall(4);
    // Time left decides both state and order: 30 - 32 = -2 is overtime, 60 - 56 = 4 a warning, 90
    // - 20 = 70 belongs to the paused one, and the unlimited session comes last. The subtitle is
    // the customer's name if there is one, otherwise the device type and tariff.
    start(0, 56, 60, QStringLiteral("امیر"));
    start(1, 32, 30);
    const qint64 paused = start(2, 20, 90);
    start(3, 15, std::nullopt);
    ASSERT_EQ(floor().run([&] { store().pauseSession(paused); }), std::nullopt);
    makePage();
    struct Expect
    {
        QString name;
        DeviceState state;
        QString clock;
        QString subtitle;
    };
    const Expect expected[] = {
        // Two minutes over: the played time, not a zero or negative one.
        {QStringLiteral("PC ۲"), DeviceState::overtime, QStringLiteral("۰۰:۳۲:۰۰"), QStringLiteral("کامپیوتر — ساعتی")},
        {QStringLiteral("PC ۱"), DeviceState::warning, QStringLiteral("۰۰:۰۴:۰۰"), QStringLiteral("امیر")},
        {QStringLiteral("PC ۳"), DeviceState::paused, QStringLiteral("۰۱:۱۰:۰۰"), QStringLiteral("کامپیوتر — ساعتی")},
        {QStringLiteral("PC ۴"), DeviceState::busy, QStringLiteral("۰۰:۱۵:۰۰"), QStringLiteral("کامپیوتر — ساعتی")},
    };
    const std::vector<SessionCard *> cards = page->sessionCards();
    ASSERT_EQ(cards.size(), std::size(expected));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->deviceName(), expected[i].name);
        EXPECT_EQ(cards[i]->state(), expected[i].state) << i;
        EXPECT_EQ(cards[i]->clockText(), expected[i].clock) << i;
        EXPECT_EQ(cards[i]->subtitle(), expected[i].subtitle) << i;
    }

    // The clock's tick rebuilds the view.
    clock.advanceSeconds(1);
    floor().tick();
    // The cards are fetched again because those read before the tick may be gone. One second later
    // the overtime clock has gone up from 32:00 and the limited one down from 4:00.
    EXPECT_EQ(page->sessionCards()[0]->clockText(), QStringLiteral("۰۰:۳۲:۰۱"));
    EXPECT_EQ(page->sessionCards()[1]->clockText(), QStringLiteral("۰۰:۰۳:۵۹"));
}

TEST_F(DashboardTest, TodaysFiguresCountTheDaysClosedSessions)
{
    bootOpen();
    hall(2);
    // Closed today: 90 min at 60,000 an hour in 15-minute steps.
    const qint64 id = start(0, 120, std::nullopt);
    ASSERT_EQ(floor().run([&] {
        // Started 120 minutes ago and ended 30 minutes ago, the session lasted 90 minutes: six
        // steps of 15,000 make 90,000. The same end is used for the payment and for closing, so
        // the half hour since then adds neither money nor time.
        const QDateTime end = clock.now().addSecs(-30 * 60);
        const SessionRow s = *store().session(id);
        store().closeSession(id, std::nullopt, 0, QString(), {PaymentPart{PayMethod::cash, s.amountAt(end)}}, end);
    }),
              std::nullopt);
    makePage();
    EXPECT_EQ(page->figures()[2]->value(), QStringLiteral("۹۰٬۰۰۰ تومان"));
    EXPECT_EQ(page->figures()[2]->sub(), QStringLiteral("۱ نشست بستهشده"));
    EXPECT_EQ(page->figures()[3]->value(), QStringLiteral("۱ ساعت و ۳۰ دقیقه"));
}

TEST_F(DashboardTest, FourFiguresShareALineOnlyAboveAThousandPixels)
{
    bootOpen();
    hall(1);
    // 1000 is the last width with two cards on a line and 1001 the first with four.
    for (const auto &[rowWidth, perLine] : {std::pair{1000, 2}, std::pair{1001, 4}, std::pair{700, 2}}) {
        // The row is the page less its padding on both sides.
        makePage(rowWidth + 28);
        page->resize(rowWidth + 28, 2000);
        QCoreApplication::processEvents();
        const auto &f = page->figures();
        int onFirstLine = 0;
        for (KpiCard *card : f)
            onFirstLine += card->y() == f[0]->y() ? 1 : 0;
        EXPECT_EQ(onFirstLine, perLine) << rowWidth;
        // The gaps of 14 pixels come off before dividing: (1000 - 14) / 2 = 493 for two cards, and
        // (1001 - 42) / 4 = 239 for four, rounded down.
        EXPECT_EQ(f[0]->width(), (rowWidth - 14 * (perLine - 1)) / perLine) << rowWidth;
        // Right to left: the first card at the right.
        EXPECT_GT(f[0]->x(), f[1]->x());
        delete page;
    }
}

// Ten minutes into a limit of five would be overtime for a known device. Without one the card
// falls back to busy and the time played, and its subtitle loses the device type and keeps the
// tariff's name.
TEST_F(DashboardTest, ACardWithoutItsDeviceShowsBusy)
{
    bootOpen();
    SessionRow s;
    s.startedAt = clock.now().addSecs(-600);
    s.limitMinutes = 5;
    s.tariff.name = QStringLiteral("ساعتی");
    SessionCard card(QStringLiteral("دستگاه"), s, clock.now(), std::nullopt);
    EXPECT_EQ(card.state(), DeviceState::busy);
    EXPECT_EQ(card.subtitle(), QStringLiteral("ساعتی"));
    EXPECT_EQ(card.clockText(), QStringLiteral("۰۰:۱۰:۰۰"));
}

TEST_F(DashboardTest, ACardIsDrawnInItsStatesColour)
{
    bootOpen();
    // Counts the pixels close to a colour in a card's picture.
    const auto near = [](const QImage &image, const QColor &c) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // Adds 1 when the three channel differences sum to less than 40: 10 + 10 + 10
                // counts, 15 + 15 + 15 does not. The tolerance lets blended edge pixels through.
                n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 40;
            }
        return n;
    };
    Device pc;
    pc.id = 1;
    pc.name = QStringLiteral("PC ۱");
    SessionRow s;
    s.deviceId = 1;
    s.startedAt = clock.now().addSecs(-32 * 60);
    s.limitMinutes = 30;
    auto *card = new SessionCard(pc.name, s, clock.now(), pc, &host->window);
    host->show();
    ASSERT_EQ(card->state(), DeviceState::overtime);
    const PalettePtr pal = PaletteScope::of(card);
    const QImage over = card->grab().toImage();
    EXPECT_GT(near(over, pal->danger), 40);

    // The same card is reused: with a limit of 60 there are 28 minutes left, so set must replace
    // both the state and the drawn colour, leaving next to nothing of the danger colour.
    s.limitMinutes = 60;
    card->set(pc.name, s, clock.now(), pc);
    ASSERT_EQ(card->state(), DeviceState::busy);
    const QImage busy = card->grab().toImage();
    EXPECT_LT(near(busy, pal->danger), 5);
    EXPECT_GT(near(busy, pal->accent), 40);
}

TEST_F(DashboardTest, TheLiveLinksCardShowsUnderTheOthers)
{
    bootOpen();
    hall(2);
    makePage();
    auto *panel = page->findChild<LivePanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The address ends in the id of the gamenet the fixture opens, and the explanation names that
    // gamenet.
    EXPECT_EQ(panel->pageUrl(), siteBaseUrl() + QStringLiteral("/gamenets/g1"));
    EXPECT_TRUE(panel->explanation()->text().contains(QStringLiteral("«گیم‌نت آرنا»")));
}

TEST_F(DashboardTest, TappingACardOpensItsDevicesDashboard)
{
    bootOpen();
    hall(2);
    start(1, 10, 60);
    makePage();
    ASSERT_EQ(page->sessionCards().size(), 1u);
    // Checked before the click too, so that finding the overlay afterwards proves the click opened
    // it. The search covers the window, not just the page.
    EXPECT_EQ(host->window.findChild<QWidget *>(QStringLiteral("deviceDashboard")), nullptr);
    click(page->sessionCards()[0]);
    EXPECT_NE(host->window.findChild<QWidget *>(QStringLiteral("deviceDashboard")), nullptr);
}

// The figure cards' drop shadows fall on the page around them, in both
// themes: no band with a hard edge where the row of cards ends.
TEST_F(DashboardTest, TheFigureCardsShadowsAreNotCutAtTheirRow)
{
    bootOpen();
    hall(2);
    const auto diff = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (const ThemeId theme : {ThemeId::braxDark, ThemeId::braxLight}) {
        SCOPED_TRACE(theme == ThemeId::braxDark ? "dark" : "light");
        host->controller.setTheme(theme);
        // Ends the colour blend at once; a picture taken during it would show mixed colours.
        host->scope->blendAnimation()->setCurrentTime(PaletteScope::blendMs);
        // Less 28 of padding the rows are 1072 and 872 wide, which gives one line of four cards
        // and two lines of two. The third and fourth cards are on the last line either way.
        for (const int width : {1100, 900}) {
            SCOPED_TRACE(width);
            makePage(width);
            QTest::qWait(50);
            const QImage shot = page->grab().toImage();
            const auto &f = page->figures();
            // The last two cards: on the row's last line.
            const QRect first(f[2]->mapTo(page, QPoint(0, 0)), f[2]->size());
            const QRect second(f[3]->mapTo(page, QPoint(0, 0)), f[3]->size());
            // In the gap between them, across the row's bottom edge, and under
            // a card.
            const int gap = (first.left() + second.right()) / 2;
            // Cards run from right to left, so the gap lies between the third card's left edge and
            // the fourth card's right edge.
            const int bottom = first.bottom();
            // QRect's bottom is the last row inside the card. The rows compared lie on either side
            // of the edge, where a clipped shadow would show as a jump; a soft one changes by only
            // a few levels.
            EXPECT_LE(diff(shot.pixelColor(gap, bottom - 1), shot.pixelColor(gap, bottom + 2)), 4);
            EXPECT_LE(diff(shot.pixelColor(first.center().x(), bottom + 1), shot.pixelColor(first.center().x(), bottom + 4)),
                      6);
            delete page;
        }
    }
}
