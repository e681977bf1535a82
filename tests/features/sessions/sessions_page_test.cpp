/*
 * Checks the history of finished sessions: which of them a period and a device filter let through,
 * what the three cards add up to, and how the rows are worded. The page tests first plant sessions
 * in the store, then open() builds the page over them, and clicks on the period chips or the
 * device list change the filter. Those clicks and the card readings go through m_page, so open()
 * has to come first. Planted times are taken from the fixture's clock, which decides what counts
 * as today.
 */
#include "features/sessions/sessions_page.h"

#include "features/common/chip_choice.h"
#include "features/common/kpi_card.h"
#include "features/common/option_chip.h"
#include "features/sessions/session_list.h"
#include "hall_page_fixture.h"
#include "ui/fields/drop_down.h"

#include <QAbstractItemView>

namespace {

class SessionsPageTest : public HallPageTest
{
protected:
    // The base runs first, since the tariff and the devices are added to what it prepares. PC 1 is
    // created before the console, and chooseDevice(2) relies on the console being the second
    // device in the list.
    void SetUp() override
    {
        HallPageTest::SetUp();
        tariff = hourly(QStringLiteral("ساعتی"), 60000, 1);
        pc = device(QStringLiteral("PC 1"));
        ps = device(QStringLiteral("PS5"), DeviceKind::console);
    }

    // A session started at `start` that played `seconds`, closed with the
    // given amount paid in cash.
    qint64 closed(qint64 deviceId, const QDateTime &start, qint64 seconds, qint64 paid,
                  const QString &customer = QString(), const QString &note = QString())
    {
        StoreStartSessionFields f;
        f.now = start;
        if (!customer.isEmpty())
            f.customer = customer;
        const qint64 id = store->startSession(std::nullopt, deviceId, std::nullopt, tariffOf(tariff), f);
        const QDateTime end = start.addSecs(seconds);
        const qint64 price = store->session(id)->amountAt(end);
        // The gap between price and `paid` is booked as discount, so a test can pick a round
        // amount. Ten minutes at 60000 an hour cost 10000, which leaves no discount; `paid` above
        // the price would make it negative.
        store->closeSession(id, std::nullopt, price - paid, note, {{PayMethod::cash, paid}}, end);
        return id;
    }

    SessionsPage *open()
    {
        m_page = new SessionsPage(floor(), &host.window);
        m_page->setGeometry(0, 0, 1100, 720);
        m_page->show();
        return m_page;
    }

    QStringList values() const
    {
        return {m_page->card(0)->value(), m_page->card(1)->value(), m_page->card(2)->value()};
    }

    void choosePeriod(int period) { click(m_page->periods()->chipOf(period)); }

    // Picks an entry of the device drop-down through its list.
    void chooseDevice(int index)
    {
        DropDown *dropDown = m_page->devices();
        dropDown->showPopup();
        QAbstractItemView *view = dropDown->view();
        // The popup is opened before this so that the view is laid out. The rectangle is in
        // viewport coordinates, which is why the click goes to the viewport.
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        dropDown->hidePopup();
    }

    QDateTime today(int h, int m) const { return QDateTime(clock.now().date(), QTime(h, m)); }

    qint64 tariff = 0;
    qint64 pc = 0;
    qint64 ps = 0;
    SessionsPage *m_page = nullptr;
};

} // namespace

TEST(SessionsPeriods, StartAtLocalMidnightAndWholeDaysBefore)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(10, 0));
    const QDateTime midnight(QDate(2026, 3, 10), QTime(0, 0));
    EXPECT_EQ(SessionsPage::periodStart(0, now), midnight);
    // Seven days include today: six days before 10 March is midnight on 4 March. Period 2 reaches
    // back to 9 February in the same way, and period 3 has no start.
    EXPECT_EQ(SessionsPage::periodStart(1, now), midnight.addSecs(-6 * 86400));
    EXPECT_EQ(SessionsPage::periodStart(2, now), midnight.addSecs(-29 * 86400));
    EXPECT_EQ(SessionsPage::periodStart(3, now), std::nullopt);
}

TEST_F(SessionsPageTest, AnEmptyPeriodShowsZerosAndTheEmptyState)
{
    closed(pc, today(0, 0).addDays(-2), 600, 10000);
    open();
    EXPECT_EQ(values(), (QStringList{"۰", "۰ ثانیه", "۰ تومان"}));
    EXPECT_TRUE(m_page->emptyState()->isVisible());
    EXPECT_TRUE(m_page->periods()->chipOf(0)->isSelected());
    choosePeriod(1);
    EXPECT_FALSE(m_page->emptyState()->isVisible());
    EXPECT_EQ(values(), (QStringList{"۱", "۱۰ دقیقه", "۱۰٬۰۰۰ تومان"}));
}

TEST_F(SessionsPageTest, PeriodsCountSessionsByTheirStart)
{
    // Started yesterday 23:50, closed today 00:20.
    closed(pc, today(0, 0).addSecs(-600), 1800, 30000);
    closed(pc, today(8, 0), 3600, 60000);
    closed(ps, today(0, 0).addDays(-6), 600, 10000);
    closed(ps, today(0, 0).addDays(-7), 600, 10000);
    closed(ps, today(0, 0).addDays(-29).addSecs(60), 600, 10000);
    closed(ps, today(0, 0).addDays(-40), 600, 10000);
    open();
    struct Case
    {
        int period;
        qint64 sessions;
    };
    // Today has only the 8:00 session, because the 23:50 one belongs to yesterday. Period 1 adds
    // that one and the one exactly on its first midnight, which counts. Period 2 adds two more,
    // period 3 the one 40 days back. The last case returns to today.
    for (const Case c : {Case{0, 1}, Case{1, 3}, Case{2, 5}, Case{3, 6}, Case{0, 1}}) {
        SCOPED_TRACE(c.period);
        choosePeriod(c.period);
        EXPECT_EQ(m_page->period(), c.period);
        EXPECT_EQ(qint64(m_page->rows().size()), c.sessions);
        EXPECT_EQ(m_page->totals().sessions, c.sessions);
    }
}

TEST_F(SessionsPageTest, PlayTimeAddsWholeMinutesOfEachSession)
{
    for (int i = 0; i < 3; ++i)
        closed(pc, today(8, i * 5), 89, 1000);
    closed(ps, today(9, 0), 59, 500);
    open();
    // Each 89 seconds count as 1 minute and the 59 seconds as 0, which gives 3. Adding the seconds
    // first would give 326, or 5 minutes.
    EXPECT_EQ(values(), (QStringList{"۴", "۳ دقیقه", "۳٬۵۰۰ تومان"}));
    const SessionList::Row &newest = m_page->list()->rows().front();
    EXPECT_EQ(newest.device, QStringLiteral("PS5"));
    EXPECT_EQ(newest.played, QStringLiteral("۵۹ ثانیه"));
    // The date is in the Persian calendar, so this text is tied to the day the fixture's clock
    // stands at.
    EXPECT_EQ(newest.start, QStringLiteral("۱۹ اسفند، ۰۹:۰۰"));
}

TEST_F(SessionsPageTest, RowsShowDetailsPillsAndRemovedDevices)
{
    const qint64 plain = closed(pc, today(8, 0), 600, 10000);
    const qint64 full = closed(ps, today(8, 30), 600, 10000, QStringLiteral("سارا"), QStringLiteral("تولد"));
    // Buffet lines and a discount on a third one.
    const qint64 product = store->saveProduct(QStringLiteral("چای"), std::nullopt, 15000, false, 0, 0);
    StoreStartSessionFields f;
    f.now = today(9, 0);
    const qint64 rich = store->startSession(std::nullopt, ps, std::nullopt, tariffOf(tariff), f);
    store->addSessionItem(rich, product);
    // Ten minutes cost 10000 and the tea 15000; less the 5000 discount, that is the 20000 paid.
    store->closeSession(rich, std::nullopt, 5000, QString(), {{PayMethod::cash, 20000}}, today(9, 10));
    Q_UNUSED(plain);
    Q_UNUSED(full);
    // Archived after its session was closed: the row stays in the history, but a fixed text
    // replaces the device name.
    store->archiveDevice(pc);
    open();

    const std::vector<SessionList::Row> &rows = m_page->list()->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].buffet, QStringLiteral("بوفه ۱۵٬۰۰۰ تومان"));
    EXPECT_EQ(rows[0].discount, QStringLiteral("تخفیف ۵٬۰۰۰ تومان"));
    EXPECT_EQ(rows[0].amount, QStringLiteral("۲۰٬۰۰۰ تومان"));
    EXPECT_EQ(rows[1].details, QStringLiteral("ساعتی، سارا، تولد"));
    EXPECT_TRUE(rows[1].buffet.isEmpty());
    EXPECT_TRUE(rows[1].discount.isEmpty());
    EXPECT_EQ(rows[2].details, QStringLiteral("ساعتی"));
    EXPECT_EQ(rows[2].device, SessionsPage::removedDevice);
    // The archived device is not offered.
    EXPECT_EQ(m_page->devices()->count(), 2);
    EXPECT_EQ(m_page->devices()->itemText(1), QStringLiteral("PS5"));
}

TEST_F(SessionsPageTest, TheDeviceFilterNarrowsRowsAndTotalsAndComesBack)
{
    closed(pc, today(8, 0), 600, 10000);
    closed(ps, today(8, 30), 1200, 20000);
    open();
    EXPECT_EQ(m_page->devices()->currentText(), QStringLiteral("همهٔ دستگاهها"));
    // Entry 0 stands for all devices, so PC 1 is entry 1 and the console entry 2.
    chooseDevice(2);
    EXPECT_EQ(m_page->deviceId(), ps);
    EXPECT_EQ(values(), (QStringList{"۱", "۲۰ دقیقه", "۲۰٬۰۰۰ تومان"}));
    chooseDevice(0);
    EXPECT_EQ(m_page->deviceId(), std::nullopt);
    EXPECT_EQ(m_page->totals().sessions, 2);
}

TEST_F(SessionsPageTest, TotalsCoverThePeriodBeyondTheListedRows)
{
    const Tariff t = tariffOf(tariff);
    const qint64 base = today(0, 0).addDays(-3).toMSecsSinceEpoch();
    store->transaction([&] {
        for (int i = 0; i < 520; ++i) {
            // Times are in milliseconds. Starts lie five minutes apart, so all 520 sessions end
            // before today. Each lasts 119 seconds and counts as one minute, giving 520 minutes,
            // or 8 hours and 40 minutes, although the list stops at listLimit.
            const qint64 start = base + qint64(i) * 300000;
            store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, ended_at, amount, status)"
                             " VALUES(?, ?, ?, ?, 1000, 'closed')",
                             {pc, t.toSnapshot(), start, start + 119000});
        }
    });
    open();
    choosePeriod(3);
    EXPECT_EQ(m_page->rows().size(), std::size_t(SessionsPage::listLimit));
    EXPECT_EQ(m_page->list()->rows().size(), std::size_t(SessionsPage::listLimit));
    EXPECT_EQ(values(), (QStringList{"۵۲۰", "۸ ساعت و ۴۰ دقیقه", "۵۲۰٬۰۰۰ تومان"}));
}
