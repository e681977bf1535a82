/*
 * Checks the figures of a bill at a given instant, first on session rows built in memory and then
 * against what the store writes at a close. The first test feeds billFigures a row, an instant and
 * a discount and compares the whole result. The second plays sessions through the fixture's store
 * on a controlled clock, takes the bill from the stored row just before the close and reads the
 * row back afterwards. Bill and close must be given the same instant, because played time and a
 * running pause depend on it.
 */
#include "core/bill_figures.h"

#include "hall_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

const QDateTime kOpened(QDate(2026, 11, 16), QTime(18, 0));

QDateTime afterMs(qint64 ms)
{
    return kOpened.addMSecs(ms);
}

// Hourly, 60000 an hour in blocks of 15 minutes.
SessionRow hourlySession()
{
    SessionRow s;
    s.id = 1;
    s.tariff.name = QStringLiteral("ساعتی");
    s.tariff.mode = TariffMode::hourly;
    // 60000 an hour comes to 15000 a block, and a begun block is charged whole: 25 minutes cost
    // 30000.
    s.tariff.ratePerHour = 60000;
    s.tariff.roundMinutes = 15;
    s.startedAt = kOpened;
    return s;
}

class BillCloseTest : public HallTest
{
};

} // namespace

TEST(BillFigures, FiguresOfABill)
{
    SessionRow plain = hourlySession();
    SessionRow withLines = plain;
    withLines.itemsTotal = 1300;
    // Paused at 20 minutes after a 5-minute pause before.
    SessionRow paused = plain;
    paused.status = SessionStatus::paused;
    paused.pausedTotalSec = 300;
    paused.pausedAt = afterMs(1500 * 1000);
    SessionRow dear = plain;
    // The largest 64-bit amount, so adding 15000 for the time has to stop at the limit instead of
    // wrapping.
    dear.itemsTotal = kMax;

    struct Case
    {
        std::string what;
        const SessionRow *session;
        qint64 atMs;
        // Comes back in the figures as given, even above the total; it is payable that stops at
        // zero.
        qint64 discount;
        BillFigures expected; // played, pause total, time cost, lines, total, discount, payable
    };
    const std::vector<Case> cases = {
        {"time only", &plain, 1500 * 1000, 0, {1500, 0, 30000, 0, 30000, 0, 30000}},
        {"nothing played yet", &plain, 0, 0, {0, 0, 0, 0, 0, 0, 0}},
        {"buffet lines", &withLines, 1500 * 1000, 0, {1500, 0, 30000, 1300, 31300, 0, 31300}},
        {"a discount", &withLines, 1500 * 1000, 1300, {1500, 0, 30000, 1300, 31300, 1300, 30000}},
        {"a discount above the total", &plain, 900 * 1000, 20000, {900, 0, 15000, 0, 15000, 20000, 0}},
        {"a discount beyond 64 bits held", &plain, 900 * 1000, kMax, {900, 0, 15000, 0, 15000, kMax, 0}},
        // The running pause of an hour joins the pause total; 20 minutes played.
        {"paused", &paused, 5100 * 1000, 0, {1200, 3900, 30000, 0, 30000, 0, 30000}},
        {"lines beyond 64 bits", &dear, 900 * 1000, 0, {900, 0, 15000, kMax, kMax, 0, kMax}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(billFigures(*c.session, afterMs(c.atMs), c.discount), c.expected);
    }
}

// Whatever the bill shows at an instant is what closing the session at that
// instant stores, also for a pause begun inside a second.
TEST_F(BillCloseTest, ABillsFiguresAreWhatTheCloseStores)
{
    const qint64 tariffId = hourly();
    const qint64 cake = store->saveProduct(u("کیک"), std::nullopt, 500, false, 0, 0);
    struct Case
    {
        std::string what;
        qint64 playMs;   // before the pause, or up to the close without one
        qint64 pauseMs;  // -1: no pause
        bool lines;
        qint64 discount;
    };
    // With 900999 ms played and 1001 ms paused the close comes at 902000 ms. Cutting the fractions
    // at different points gives 900 or 901 seconds played, either side of a 15-minute edge, so
    // bill and close have to cut them alike.
    const std::vector<Case> cases = {
        {"time only", 1500 * 1000, -1, false, 0},
        {"lines and a discount", 1500 * 1000, -1, true, 2000},
        {"a discount above the total", 600 * 1000, -1, true, 90000},
        {"paused on a whole second", 1200 * 1000, 3600 * 1000, false, 0},
        {"paused inside a second, on a block's edge", 900999, 1001, false, 0},
        {"paused inside a second", 899500, 1700, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 device = store->saveDevice(QString::fromStdString("PC " + c.what), DeviceKind::pc, std::nullopt);
        const qint64 id = store->startSession(std::nullopt, device, std::nullopt, tariff(tariffId));
        if (c.lines)
            store->addSessionItem(id, cake);
        clock.advanceMs(c.playMs);
        if (c.pauseMs >= 0) {
            store->pauseSession(id);
            clock.advanceMs(c.pauseMs);
        }
        const QDateTime at = clock.now();
        // In the pause cases the pause is still running here, so the close has to add it to the
        // stored total just as the bill does.
        const BillFigures bill = billFigures(*store->session(id), at, c.discount);
        std::vector<PaymentPart> parts;
        // A bill of zero is closed without a payment part; otherwise one cash part covers it
        // exactly.
        if (bill.payable > 0)
            parts.push_back({PayMethod::cash, bill.payable});
        EXPECT_EQ(refusalOf([&] { store->closeSession(id, std::nullopt, c.discount, QString(), parts, at); }),
                  QString());
        const SessionRow closed = *store->session(id);
        EXPECT_EQ(closed.amount, bill.payable);
        EXPECT_EQ(closed.pausedTotalSec, bill.pausedTotalSec);
        EXPECT_EQ(closed.playedSeconds(at), bill.playedSeconds);
    }
}
