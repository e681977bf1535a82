// A seeded random day of the hall run through the floor controller against a
// real file: after every step the money and stock rules hold, a refused step
// left the file exactly as it was, and the snapshot equals fresh reads.
#include "hall_fixture.h"

#include "core/floor_controller.h"
#include "core/pricing.h"

#include <QRandomGenerator>

#include <functional>
#include <map>

namespace {

// Flattens the list into one string so a single ASSERT_EQ compares every listed field and prints
// the difference. Row order counts too, so both sides must list sessions in the same order. A
// missing limit or customer is written as -1, and start times are compared in milliseconds since
// the epoch.
QString sessionsText(const std::vector<SessionRow> &sessions)
{
    QString out;
    for (const SessionRow &s : sessions) {
        out += QStringLiteral("%1 d%2 %3 %4 p%5 l%6 c%7 i%8 %9 %10|")
                   .arg(s.id)
                   .arg(s.deviceId)
                   .arg(name(s.status))
                   .arg(s.startedAt.toMSecsSinceEpoch())
                   .arg(s.pausedTotalSec)
                   .arg(s.limitMinutes.value_or(-1))
                   .arg(s.controllers)
                   .arg(s.itemsTotal)
                   .arg(encodeControllerChanges(s.controllerChanges).value_or(QString()))
                   .arg(s.customerId.value_or(-1));
    }
    return out;
}

// Same idea for devices: order matters, and a device without a group is written with group -1.
QString devicesText(const std::vector<Device> &devices)
{
    QString out;
    for (const Device &d : devices)
        out += QStringLiteral("%1 %2 %3 %4 %5|")
                   .arg(d.id)
                   .arg(d.name)
                   .arg(d.maintenance)
                   .arg(d.groupId.value_or(-1))
                   .arg(name(d.kind));
    return out;
}

// Every random choice comes from rng, so one seed replays the same day. Adding, removing or
// reordering a draw changes all steps after it, and with them the counts that runDay expects.
class InvariantsTest : public HallTest
{
protected:
    void SetUp() override
    {
        HallTest::SetUp();
        plain = hourly(60000);
        pads = hourly(80000, {{2, 100000}, {3, 120000}, {4, 140000}});
        for (int i = 0; i < 6; ++i)
            addDevice(QStringLiteral("PC-%1").arg(i + 1));
        for (int i = 0; i < 4; ++i)
            addDevice(QStringLiteral("PS-%1").arg(i + 1), DeviceKind::console);
        // Eight customers share five names: i = 0 and i = 5 get the same name but phone numbers
        // ending in 0 and 5. Duplicate names are therefore part of the test data.
        for (int i = 0; i < 8; ++i)
            store->saveCustomer(QStringLiteral("مشتری %1").arg(i % 5), QString(),
                                QStringLiteral("0912000000%1").arg(i));
        // The mix matters: two products with tracked stock, one untracked, and one tracked that
        // starts at zero, so adding it is refused until a stock step raises it.
        store->saveProduct(u("نوشابه"), u("نوشیدنی"), 20000, true, 40, 2);
        store->saveProduct(u("چای"), u("نوشیدنی"), 10000, false, 0, 0);
        store->saveProduct(u("کیک"), std::nullopt, 35000, true, 12, 1);
        store->saveProduct(u("پفک"), u("خوراکی"), 15000, true, 0, 0);
    }

    // The list must not be empty, since there would be no valid index to return. The result is a
    // reference into the list, so a caller that passes a temporary has to copy the value in the
    // same statement, as the game step does.
    template <typename T>
    const T &pick(const std::vector<T> &list)
    {
        return list[static_cast<std::size_t>(rng.bounded(static_cast<quint32>(list.size())))];
    }
    // Both ends are included: between(-4, 12) draws 0 to 16 from bounded(17) and returns -4 to 12.
    // The span hi - lo + 1 must be positive and fit in 32 bits.
    qint64 between(qint64 lo, qint64 hi) { return lo + rng.bounded(static_cast<quint32>(hi - lo + 1)); }
    // The draw is 0 to 99, so chance(35) holds for 0 to 34.
    bool chance(int percent) { return rng.bounded(100u) < static_cast<quint32>(percent); }

    // Reads the first column of each row. The queries have no ORDER BY, so replaying a seed also
    // relies on the database returning rows in the same order.
    std::vector<qint64> idsOf(const char *sql)
    {
        std::vector<qint64> ids;
        for (const SqlRow &r : store->db().query(sql))
            ids.push_back(r.integer(0));
        return ids;
    }

    // A split of total over the methods; sometimes one that does not add up
    // or asks more credit than the payer has.
    std::vector<PaymentPart> split(qint64 total, std::optional<qint64> payer)
    {
        std::vector<PaymentPart> parts;
        qint64 left = total;
        if (payer && chance(50)) {
            const qint64 balance = store->customer(*payer)->balance;
            // Credit is capped by what is left to pay, and a negative balance counts as 0. With
            // 50000 left and a balance of 30000 this gives 30000, or one time in ten 31000, which
            // is more than the payer has.
            const qint64 credit = std::min(left, std::max<qint64>(balance, 0) + (chance(10) ? 1000 : 0));
            if (credit > 0) {
                parts.push_back({PayMethod::credit, credit});
                left -= credit;
            }
        }
        if (payer && left > 0 && chance(30)) {
            const qint64 debt = between(0, left);
            parts.push_back({PayMethod::debt, debt});
            left -= debt;
        }
        if (left > 0 && chance(50)) {
            const qint64 card = between(0, left);
            parts.push_back({PayMethod::card, card});
            left -= card;
        }
        // Cash takes whatever the other methods left, even 0, so up to here the parts add up to
        // total: 50000 may become 30000 credit, 5000 debt, 10000 card and 5000 cash.
        parts.push_back({PayMethod::cash, left});
        // Shifts the cash part by 500 so the sum no longer matches. When cash was 0 the part can
        // become -500.
        if (chance(8))
            parts.back().amount += chance(50) ? 500 : -500;
        // A debt part with nobody to owe it. Its amount is 0, so the sum stays the same and only
        // the missing payer is at issue.
        if (!payer && chance(5))
            parts.push_back({PayMethod::debt, 0});
        return parts;
    }

    std::optional<qint64> someCustomer()
    {
        const std::vector<qint64> ids = idsOf("SELECT id FROM customers WHERE archived = 0");
        if (ids.empty() || chance(35))
            return std::nullopt;
        return pick(ids);
    }

    // Mostly one of the fitting ids, sometimes any id (a refusal, likely).
    qint64 fitting(const std::vector<qint64> &fit, const std::vector<qint64> &any)
    {
        // The fallback draws from the wider list, which may hold fitting ids too, so a refusal is
        // not certain. With both lists empty it returns 999999, far above the ids a day of this
        // length creates.
        if (!fit.empty() && chance(80))
            return pick(fit);
        return any.empty() ? 999999 : pick(any);
    }

    // One random operation, as a screen would run it.
    std::function<void()> nextStep(QString &what)
    {
        const std::vector<qint64> open = idsOf("SELECT id FROM sessions WHERE status IN ('active','paused')");
        const std::vector<qint64> active = idsOf("SELECT id FROM sessions WHERE status = 'active'");
        const std::vector<qint64> paused = idsOf("SELECT id FROM sessions WHERE status = 'paused'");
        // A device is free when it is neither archived nor under maintenance and has no active or
        // paused session.
        const std::vector<qint64> free = idsOf("SELECT id FROM devices WHERE archived = 0 AND maintenance = 0 AND id NOT IN"
                                               " (SELECT device_id FROM sessions WHERE status IN ('active','paused'))");
        const std::vector<qint64> devices = idsOf("SELECT id FROM devices WHERE archived = 0");
        const std::vector<qint64> products = idsOf("SELECT id FROM products WHERE archived = 0");
        const std::vector<qint64> customers = idsOf("SELECT id FROM customers WHERE archived = 0");
        const qint64 anySession = open.empty() ? 999999 : pick(open);
        // Draws 0 to 19, and cases that share a body set its weight: start has 3 in 20, add line,
        // close and top-level rarer kinds less, down to 1 in 20. The default branch is reached by
        // 19 alone.
        switch (rng.bounded(20u)) {
        case 0:
        case 1:
        case 2: {
            what = QStringLiteral("start");
            const qint64 device = fitting(free, devices);
            const std::optional<qint64> customer = someCustomer();
            const std::optional<qint64> limit = chance(50) ? std::optional<qint64>(between(1, 90)) : std::nullopt;
            const int controllers = chance(30) ? static_cast<int>(between(1, 4)) : 1;
            const qint64 tariffId = chance(50) ? pads : plain;
            return [=, this] {
                StoreStartSessionFields f;
                f.controllers = controllers;
                store->startSession(customer, device, limit, tariff(tariffId), f);
            };
        }
        case 3:
            what = QStringLiteral("pause");
            return [=, this] { store->pauseSession(fitting(active, open)); };
        case 4:
            what = QStringLiteral("resume");
            return [=, this] { store->resumeSession(fitting(paused, open)); };
        case 5: {
            what = QStringLiteral("extend or limit");
            const qint64 minutes = between(-1, 40);
            const bool extend = chance(50);
            return [=, this] {
                if (extend)
                    store->extendSession(anySession, minutes);
                else
                    store->setSessionLimit(anySession, minutes);
            };
        }
        case 6: {
            what = QStringLiteral("move");
            const qint64 target = fitting(free, devices);
            return [=, this] { store->moveSession(anySession, target); };
        }
        case 7: {
            what = QStringLiteral("controllers");
            // Reaches one below and one above the 1 to 4 controllers that a start step uses.
            const int count = static_cast<int>(between(0, 5));
            return [=, this] { store->setControllers(anySession, count); };
        }
        case 8:
        case 9: {
            what = QStringLiteral("add line");
            // No step archives a product, so this list keeps its four entries and pick has
            // something to choose from.
            const qint64 product = pick(products);
            return [=, this] { store->addSessionItem(anySession, product); };
        }
        case 10: {
            what = QStringLiteral("remove line");
            const qint64 line =
                fitting(idsOf("SELECT i.id FROM items i JOIN sessions s ON s.id = i.session_id"
                              " WHERE s.status IN ('active','paused')"),
                        idsOf("SELECT id FROM items"));
            return [=, this] { store->removeSessionItem(line); };
        }
        case 11:
        case 12: {
            what = QStringLiteral("close");
            // Without an open session anySession is 999999, and the lookup below is dereferenced,
            // so the step becomes an action that does nothing.
            if (open.empty())
                return [] {};
            const SessionRow s = *store->session(anySession);
            const std::optional<qint64> chosen = chance(30) ? someCustomer() : std::nullopt;
            const std::optional<qint64> payer = chosen ? chosen : s.customerId;
            const qint64 discount = chance(20) ? between(-1000, 30000) : 0;
            // The same moment is used to work out the due amount and to close, so the payment
            // split is made for the time that is billed.
            const QDateTime at = clock.now();
            // A negative discount is priced as 0 here, while closeSession still receives the raw
            // value. The drawn -1000 thus reaches the store with parts computed for no discount.
            const qint64 due = amountDue(s, at, std::max<qint64>(discount, 0)).due;
            const std::vector<PaymentPart> parts = split(due, payer);
            return [=, this] { store->closeSession(s.id, chosen, discount, u(" یادداشت "), parts, at); };
        }
        case 13:
            what = QStringLiteral("close to account");
            return [=, this] {
                store->closeSessionToAccount(
                    fitting(idsOf("SELECT id FROM sessions WHERE customer_id IS NOT NULL AND status IN"
                                  " ('active','paused')"),
                            open),
                    std::nullopt, clock.now());
            };
        case 14: {
            what = QStringLiteral("game");
            // Two spellings that differ only in case, and one blank name, are among the choices.
            const QString game = pick(std::vector<QString>{u("FIFA 25"), u("fifa 25"), u("PES"), u(" ")});
            return [=, this] { store->setSessionGame(anySession, game); };
        }
        case 15: {
            what = QStringLiteral("top-up");
            const qint64 customer = customers.empty() ? 999999 : pick(customers);
            const qint64 amount = between(-1000, 200000);
            const PayMethod method = chance(85) ? (chance(50) ? PayMethod::cash : PayMethod::card) : PayMethod::credit;
            return [=, this] { store->topUp(customer, amount, method); };
        }
        case 16: {
            what = QStringLiteral("counter sale");
            // Products are picked independently, so one product can appear on two cart lines. Two
            // at 20000 and one at 35000 make 75000; a discount of 5000 leaves 70000 to split. A
            // discount above the total is priced as 0 due.
            std::vector<CartLine> cart;
            qint64 total = 0;
            for (int i = 0, n = static_cast<int>(between(1, 3)); i < n; ++i) {
                const Product p = *store->product(pick(products));
                const qint64 qty = between(1, 3);
                cart.push_back({p.id, qty});
                total += p.price * qty;
            }
            const qint64 discount = chance(20) ? between(0, 20000) : 0;
            const std::optional<qint64> payer = someCustomer();
            const std::vector<PaymentPart> parts = split(std::max<qint64>(total - discount, 0), payer);
            return [=, this] { store->sellBuffet(payer, discount, cart, parts); };
        }
        case 17: {
            what = QStringLiteral("register");
            const qint64 counted = between(0, 500000);
            return [=, this] { store->closeRegister(counted, QString()); };
        }
        case 18: {
            what = QStringLiteral("repair or archive");
            const qint64 device = pick(devices);
            const int kind = static_cast<int>(rng.bounded(3u));
            return [=, this] {
                if (kind == 0)
                    store->setMaintenance(device, true);
                else if (kind == 1)
                    store->setMaintenance(device, false);
                else if (store->device(device) && store->devices().size() > 6)
                    store->archiveDevice(device);
            };
        }
        default: {
            what = QStringLiteral("customer or stock");
            const qint64 customer = customers.empty() ? 999999 : pick(customers);
            const qint64 product = pick(products);
            const qint64 delta = between(-4, 12);
            const int kind = static_cast<int>(rng.bounded(4u));
            // Devices that already have an open session. Kind 3 tries to give the first one a
            // second, paused session, which would break the one-open-session rule in
            // checkInvariants; with no busy device it does nothing.
            const std::vector<qint64> busy =
                idsOf("SELECT device_id FROM sessions WHERE status IN ('active','paused')");
            return [=, this] {
                if (kind == 0)
                    store->adjustStock(product, delta, u("شمارش"));
                else if (kind == 1)
                    store->archiveCustomer(customer);
                else if (kind == 2)
                    store->saveCustomer(QStringLiteral("تازه %1").arg(delta), QString(), QString());
                else if (!busy.empty())
                    // Past the store's checks: the database itself refuses it.
                    store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status)"
                                     " VALUES(?, '{}', 1, 'paused')",
                                     {busy.front()});
            };
        }
        }
    }

    // An ASSERT here leaves only this function, so the caller has to test HasFatalFailure. The
    // left joins with COALESCE keep rows that have no moves, lines or payments and compare them
    // with 0 instead of dropping them.
    void checkInvariants(FloorController &floor)
    {
        SqlDatabase &db = store->db();
        for (const SqlRow &r : db.query("SELECT c.id, c.balance, COALESCE(SUM(w.delta), 0) moved FROM customers c"
                                        " LEFT JOIN wallet_moves w ON w.customer_id = c.id GROUP BY c.id"))
            ASSERT_EQ(r.integer("balance"), r.integer("moved")) << "customer " << r.integer("id");
        // Opening stock is a move as well: 40 at the start and three single sales give 40 - 3 = 37
        // on both sides. Untracked products are left out because their sales write no moves.
        for (const SqlRow &r : db.query("SELECT p.id, p.stock, COALESCE(SUM(m.delta), 0) moved FROM products p"
                                        " LEFT JOIN stock_moves m ON m.product_id = p.id WHERE p.track_stock = 1"
                                        " GROUP BY p.id"))
            ASSERT_EQ(r.integer("stock"), r.integer("moved")) << "product " << r.integer("id");
        for (const SqlRow &r : db.query("SELECT s.id, s.amount, COALESCE(SUM(p.amount), 0) paid FROM sessions s"
                                        " LEFT JOIN payments p ON p.session_id = s.id AND p.purpose = 'session'"
                                        " WHERE s.status = 'closed' GROUP BY s.id"))
            ASSERT_EQ(r.integer("amount"), r.integer("paid")) << "session " << r.integer("id");
        for (const SqlRow &r : db.query("SELECT s.id, s.items_total, COALESCE(SUM(i.unit_price * i.qty), 0) lines"
                                        " FROM sessions s LEFT JOIN items i ON i.session_id = s.id GROUP BY s.id"))
            ASSERT_EQ(r.integer("items_total"), r.integer("lines")) << "session " << r.integer("id");
        // The total is compared without adding the discount, so it is the amount after discount.
        for (const SqlRow &r : db.query("SELECT s.id, s.total, s.discount, COALESCE(SUM(p.amount), 0) paid"
                                        " FROM sales s LEFT JOIN payments p ON p.sale_id = s.id GROUP BY s.id"))
            ASSERT_EQ(r.integer("total"), r.integer("paid")) << "sale " << r.integer("id");
        ASSERT_EQ(db.queryOne("SELECT COUNT(*) FROM (SELECT device_id FROM sessions"
                              " WHERE status IN ('active','paused') GROUP BY device_id HAVING COUNT(*) > 1)")
                      ->integer(0),
                  0);
        ASSERT_EQ(db.queryOne("SELECT COUNT(*) FROM sessions WHERE status = 'paused' AND paused_at IS NULL")
                      ->integer(0),
                  0);

        // The snapshot is the database.
        ASSERT_EQ(devicesText(floor.devices()), devicesText(store->devices()));
        ASSERT_EQ(sessionsText(floor.sessions()), sessionsText(store->openSessions()));
        ASSERT_EQ(floor.customers(), store->customers());
        ASSERT_EQ(floor.products(), store->products());
        // Groups and tariffs are compared by count; no step in nextStep changes them.
        ASSERT_EQ(floor.groups().size(), store->groups().size());
        ASSERT_EQ(floor.tariffs().size(), store->tariffs().size());
    }

    void runDay(quint32 seed, int steps)
    {
        rng.seed(seed);
        FloorController floor(*store);
        std::map<QString, std::pair<int, int>> tally; // done, refused
        for (int step = 0; step < steps; ++step) {
            // Steps are 0 to 400 seconds apart, about 200 on average, so 300 steps cover roughly
            // 16 to 17 hours.
            clock.advanceSeconds(between(0, 400));
            floor.tick();
            QString what;
            const std::function<void()> action = nextStep(what);
            SCOPED_TRACE(QStringLiteral("seed %1 step %2: %3").arg(seed).arg(step).arg(what).toStdString());
            // Taken after nextStep, which only reads, and right before the run, so any difference
            // after a refusal comes from the refused action.
            const QString before = contentOf(*store);
            const std::optional<QString> refused = floor.run(action);
            if (refused) {
                ++tally[what].second;
                ASSERT_EQ(contentOf(*store), before) << refused->toStdString();
            } else {
                ++tally[what].first;
            }
            // Checked after done and refused steps alike, as a transaction left open would carry
            // over into the next step.
            ASSERT_FALSE(store->db().inTransaction());
            checkInvariants(floor);
            if (HasFatalFailure())
                return;
        }
        // The day went through every kind of step, done and refused.
        for (const auto &[what, counts] : tally) {
            SCOPED_TRACE(what.toStdString());
            EXPECT_GT(counts.first + counts.second, 0);
        }
        // There are 16 labels, so one may be missing. This check must stay above the lookups
        // below, because operator[] adds an absent label and would raise the size.
        EXPECT_GE(tally.size(), 15u);
        EXPECT_GT(tally[QStringLiteral("close")].first, 5);
        EXPECT_GT(tally[QStringLiteral("close")].second, 0);
        EXPECT_GT(tally[QStringLiteral("counter sale")].first, 0);
        EXPECT_GT(tally[QStringLiteral("register")].first, 0);
    }

    QRandomGenerator rng;
    qint64 plain = 0;
    qint64 pads = 0;
};

} // namespace

TEST_F(InvariantsTest, SeededDaysKeepMoneyStockAndSnapshotRight)
{
    // The seeds share one fixture, so the second and third day start from the store the previous
    // one left. Only the random source, controller and tally start anew.
    for (quint32 seed : {1u, 7u, 2026u}) {
        SCOPED_TRACE(seed);
        runDay(seed, 300);
        if (HasFatalFailure())
            return;
    }
}
