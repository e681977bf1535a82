/*
 * Checks the life of a session on a device, from start through pause, extension, move and
 * controller changes to closing and the figures read afterwards. A session keeps a snapshot of its
 * tariff, and its bill comes from the seconds played, so the tests move a fake clock and then
 * compare amounts. Closing stores the bill, writes the payment split, moves the customer's balance
 * and then calls the onSessionClosed hook. Refusal tests compare messages, and several also
 * compare the store's whole content before and after. The last tests check totals against the
 * listed rows and against direct SQL.
 */
#include "hall_fixture.h"

#include "core/pricing.h"
#include "core/sql_error.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

namespace {

// Gives each test two tariffs and two devices, PC-1 and PS-1, with no session open. The helpers
// read back through the store, so checks see what was stored and not what was passed in.
class SessionsTest : public HallTest
{
protected:
    void SetUp() override
    {
        HallTest::SetUp();
        plainTariff = hourly(60000);
        // One controller costs 60000 an hour, two cost 80000 and three 100000. The plain tariff
        // has no such rates and therefore refuses a second controller.
        padTariff = hourly(60000, {{2, 80000}, {3, 100000}});
        pc = addDevice(QStringLiteral("PC-1"));
        ps = addDevice(QStringLiteral("PS-1"), DeviceKind::console);
    }

    // The tariff follows the controller count: more than one needs the tariff with rates, and one
    // gets the plain tariff. To start with one controller and raise the count later, use
    // startWithPads, since the plain tariff would refuse the change.
    qint64 start(qint64 device, std::optional<qint64> limit = std::nullopt, int controllers = 1,
                 std::optional<qint64> customerId = std::nullopt)
    {
        BraxStore::StartSessionFields f;
        f.controllers = controllers;
        return store->startSession(customerId, device, limit, tariff(controllers > 1 ? padTariff : plainTariff), f);
    }

    // One controller on the tariff with rates per controller count.
    qint64 startWithPads(qint64 device)
    {
        return store->startSession(std::nullopt, device, std::nullopt, tariff(padTariff));
    }

    // Reads the session anew on each call, so a row fetched earlier does not follow later changes.
    // The id must exist, because the optional is dereferenced unchecked.
    SessionRow row(qint64 id) { return *store->session(id); }

    // Brings a new customer to the wanted balance: a cash top-up for a positive one, a debt
    // payment for a negative one, nothing for 0. The debt is booked under the purpose "topup",
    // which keeps it out of paymentsOf, where only session payments count.
    qint64 customerWithBalance(const QString &name, qint64 balance)
    {
        const qint64 id = store->saveCustomer(name, QString(), QString());
        if (balance > 0)
            store->topUp(id, balance, PayMethod::cash);
        else if (balance < 0)
            store->transaction([&] { store->writePayments({{PayMethod::debt, -balance}}, clock.now(), id, "topup"); });
        return id;
    }

    qint64 balanceOf(qint64 customerId) { return store->customer(customerId)->balance; }

    // Rows come in the order they were written, so comparisons also check the order of the split.
    std::vector<std::pair<QString, qint64>> paymentsOf(qint64 sessionId)
    {
        std::vector<std::pair<QString, qint64>> out;
        for (const SqlRow &r : store->db().query(
                 "SELECT method, amount FROM payments WHERE purpose = 'session' AND session_id = ? ORDER BY id",
                 {sessionId}))
            out.emplace_back(r.text("method"), r.integer("amount"));
        return out;
    }

    qint64 plainTariff = 0;
    qint64 padTariff = 0;
    qint64 pc = 0;
    qint64 ps = 0;
};

using Pays = std::vector<std::pair<QString, qint64>>;

} // namespace

// ---- start ----

TEST_F(SessionsTest, StartStoresTheSessionWithItsTariffSnapshot)
{
    BraxStore::StartSessionFields f;
    f.agentId = QStringLiteral("agent-7");
    f.controllers = 2;
    f.customer = u("  علی  ");
    const Tariff t = tariff(padTariff);
    const qint64 id = store->startSession(std::nullopt, ps, 90, t, f);
    const SessionRow s = row(id);
    EXPECT_EQ(s.deviceId, ps);
    EXPECT_EQ(s.status, SessionStatus::active);
    EXPECT_EQ(s.startedAt.toMSecsSinceEpoch(), kStart);
    EXPECT_EQ(s.customer, u("علی"));
    EXPECT_FALSE(s.customerId);
    EXPECT_EQ(s.limitMinutes, 90);
    EXPECT_EQ(s.agentId, QStringLiteral("agent-7"));
    EXPECT_EQ(s.controllers, 2);
    EXPECT_EQ(store->db().queryOne("SELECT tariff_json FROM sessions WHERE id = ?", {id})->text(0), t.toSnapshot());

    // A later change of the tariff leaves the running session's price alone.
    BraxStore::TariffFields changed;
    // The id turns saveTariff into an edit of the tariff the session was started with. The rate
    // stays 60000 because the session reads its own snapshot and not the tariff table.
    changed.id = padTariff;
    store->saveTariff(u("گران"), TariffMode::hourly, 999000, 15, changed);
    EXPECT_EQ(row(id).tariff.ratePerHour, 60000);

    // Open-ended, at a given instant, without a name.
    BraxStore::StartSessionFields at;
    // A given instant takes the place of the clock: the start is stored 5 seconds before kStart.
    at.now = QDateTime::fromMSecsSinceEpoch(kStart - 5000);
    const qint64 open = store->startSession(std::nullopt, pc, std::nullopt, tariff(plainTariff), at);
    EXPECT_FALSE(row(open).limitMinutes);
    EXPECT_FALSE(row(open).customer);
    EXPECT_EQ(row(open).startedAt.toMSecsSinceEpoch(), kStart - 5000);
}

TEST_F(SessionsTest, StartTakesTheNameOfTheRegisteredCustomer)
{
    const qint64 c = store->saveCustomer(u("مریم"), QString(), QString());
    EXPECT_EQ(row(start(pc, std::nullopt, 1, c)).customer, u("مریم"));
    BraxStore::StartSessionFields typed;
    // A typed name wins over the registered one and is trimmed, but the link to the registered
    // customer remains.
    typed.customer = u(" مهمان مریم ");
    const qint64 id = store->startSession(c, ps, std::nullopt, tariff(plainTariff), typed);
    EXPECT_EQ(row(id).customer, u("مهمان مریم"));
    EXPECT_EQ(row(id).customerId, c);
}

TEST_F(SessionsTest, StartRefusals)
{
    const qint64 repair = addDevice(QStringLiteral("PC-R"));
    store->setMaintenance(repair, true);
    const qint64 gone = addDevice(QStringLiteral("PC-X"));
    store->archiveDevice(gone);
    // Makes PS-1 busy for the case that needs an open session on the device.
    start(ps);

    struct Case
    {
        const char *what;
        qint64 device;
        std::optional<qint64> limit;
        int controllers;
        // Works as a switch and not as an id: any value but 0 picks the tariff with controller
        // rates, 0 the plain one.
        qint64 tariffId;
        std::optional<qint64> customer;
        const char *refusal;
    };
    // The counts 9 and 0 run on the tariff with rates, so the range is what gets refused. Two
    // controllers run on the plain tariff, where the missing rates are the reason.
    const Case cases[] = {
        {"missing device", 999, {}, 1, 0, {}, "دستگاه پیدا نشد"},
        {"archived device", gone, {}, 1, 0, {}, "دستگاه پیدا نشد"},
        {"in repair", repair, {}, 1, 0, {}, "«PC-R» در حال تعمیر است"},
        {"busy", ps, {}, 1, 0, {}, "روی «PS-1» الان نشست باز هست"},
        {"limit 0", pc, 0, 1, 0, {}, "سقف زمان باید بیشتر از صفر باشد"},
        {"negative limit", pc, -5, 1, 0, {}, "سقف زمان باید بیشتر از صفر باشد"},
        {"9 controllers", pc, {}, 9, 1, {}, "تعداد دسته باید بین ۱ تا ۸ باشد"},
        {"0 controllers", pc, {}, 0, 1, {}, "تعداد دسته باید بین ۱ تا ۸ باشد"},
        {"2 controllers, no rates", pc, {}, 2, 0, {}, "این تعرفه قیمت جدا برای تعداد دسته ندارد"},
        {"missing customer", pc, {}, 1, 0, 4242, "مشتری پیدا نشد"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = contentOf(*store);
        BraxStore::StartSessionFields f;
        f.controllers = c.controllers;
        const Tariff t = tariff(c.tariffId ? padTariff : plainTariff);
        EXPECT_EQ(refusalOf([&] { store->startSession(c.customer, c.device, c.limit, t, f); }), u(c.refusal));
        // A refused start must leave no trace, such as a half-written session row.
        EXPECT_EQ(contentOf(*store), before);
    }
}

TEST_F(SessionsTest, DatabaseRefusesASecondOpenSessionOnADevice)
{
    const qint64 first = start(pc);
    const QString snapshot = tariff(plainTariff).toSnapshot();
    for (const char *status : {"active", "paused"}) {
        SCOPED_TRACE(status);
        // Inserts directly and so goes round the checks in startSession. What refuses the row is
        // the database itself, and it counts both active and paused sessions as open.
        EXPECT_THROW(store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status)"
                                      " VALUES(?, ?, ?, ?)",
                                      {pc, snapshot, kStart, status}),
                     SqlError);
    }
    // Closed ones may pile up.
    store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status) VALUES(?, ?, ?, 'closed')",
                     {pc, snapshot, kStart});
    // No time has passed since the start, so the bill is 0 and an empty split matches it. Other
    // tests close sessions at once for the same reason.
    store->closeSession(first, std::nullopt, 0, QString(), {});
    EXPECT_NO_THROW(start(pc));
}

// ---- pause, resume, limits, move ----

TEST_F(SessionsTest, PauseAndResumeCountThePauseInWholeSeconds)
{
    const qint64 id = start(pc);
    clock.advanceSeconds(600);
    store->pauseSession(id);
    EXPECT_EQ(row(id).status, SessionStatus::paused);
    EXPECT_EQ(row(id).pausedAt->toMSecsSinceEpoch(), clock.ms());
    EXPECT_EQ(refusalOf([&] { store->pauseSession(id); }), u("این نشست فعال نیست"));

    // 90.999 seconds of pause are stored as 90; the rest of a second is dropped, not rounded.
    clock.advanceMs(90999);
    store->resumeSession(id);
    SessionRow s = row(id);
    EXPECT_EQ(s.status, SessionStatus::active);
    EXPECT_FALSE(s.pausedAt);
    EXPECT_EQ(s.pausedTotalSec, 90);
    EXPECT_EQ(refusalOf([&] { store->resumeSession(id); }), u("این نشست متوقف نیست"));
    // A missing session gets the same message as one in the wrong state, for resume and for pause
    // alike.
    EXPECT_EQ(refusalOf([&] { store->resumeSession(999); }), u("این نشست متوقف نیست"));
    EXPECT_EQ(refusalOf([&] { store->pauseSession(999); }), u("این نشست فعال نیست"));

    // A resume instant before the pause counts as no pause.
    store->pauseSession(id);
    // The pause would come out as -30 seconds. It counts as 0, so the total stays 90 and the
    // played time cannot grow by it.
    store->resumeSession(id, clock.now().addSecs(-30));
    EXPECT_EQ(row(id).pausedTotalSec, 90);
}

TEST_F(SessionsTest, ExtendAndSetLimit)
{
    const qint64 id = start(pc);
    store->extendSession(id, 30);
    EXPECT_EQ(row(id).limitMinutes, 30);
    // The first extension found no limit and made it 30; this one adds to the limit that is there,
    // 30 + 15 = 45.
    store->extendSession(id, 15);
    EXPECT_EQ(row(id).limitMinutes, 45);
    EXPECT_EQ(refusalOf([&] { store->extendSession(id, 0); }), u("مقدار تمدید باید بیشتر از صفر باشد"));
    EXPECT_EQ(refusalOf([&] { store->extendSession(999, 5); }), u("این نشست باز نیست"));

    // A limit of 0 is refused when a session starts but accepted here, where it puts the device
    // into overtime at once.
    store->setSessionLimit(id, 0);
    EXPECT_EQ(row(id).limitMinutes, 0);
    EXPECT_EQ(deviceStateOf(*store->device(pc), store->session(id), clock.now()), DeviceState::overtime);
    EXPECT_EQ(refusalOf([&] { store->setSessionLimit(id, -1); }), u("سقف زمان نمیتواند منفی باشد"));

    store->closeSession(id, std::nullopt, 0, QString(), {});
    const QString before = contentOf(*store);
    // For a closed or missing session setSessionLimit does nothing and raises no refusal, while
    // extendSession refuses both. Callers cannot tell from setSessionLimit alone whether a limit
    // was stored.
    EXPECT_EQ(refusalOf([&] { store->setSessionLimit(id, 60); }), "");
    EXPECT_EQ(refusalOf([&] { store->setSessionLimit(999, 60); }), "");
    EXPECT_EQ(contentOf(*store), before);
    EXPECT_EQ(refusalOf([&] { store->extendSession(id, 5); }), u("این نشست باز نیست"));
}

TEST_F(SessionsTest, MoveKeepsEverythingButTheDevice)
{
    const qint64 id = start(ps, 60, 2);
    clock.advanceSeconds(300);
    // Adds a change at played second 300, so there is a change list that the move has to carry
    // along.
    store->setControllers(id, 3);
    const qint64 free = addDevice(QStringLiteral("PS-2"), DeviceKind::console);
    const SessionRow before = row(id);
    store->moveSession(id, free);
    SessionRow after = row(id);
    EXPECT_EQ(after.deviceId, free);
    after.deviceId = before.deviceId;
    EXPECT_EQ(after.startedAt, before.startedAt);
    EXPECT_EQ(after.controllerChanges, before.controllerChanges);
    EXPECT_EQ(after.limitMinutes, before.limitMinutes);
    EXPECT_EQ(after.tariff.toSnapshot(), before.tariff.toSnapshot());
    EXPECT_FALSE(store->openSessionOfDevice(ps));
}

TEST_F(SessionsTest, MoveRefusals)
{
    const qint64 id = start(pc);
    start(ps);
    const qint64 repair = addDevice(QStringLiteral("PC-R"));
    store->setMaintenance(repair, true);
    const qint64 gone = addDevice(QStringLiteral("PC-X"));
    store->archiveDevice(gone);
    const qint64 closed = start(addDevice(QStringLiteral("PC-C")));
    store->closeSession(closed, std::nullopt, 0, QString(), {});

    // Moving a session to the device it is already on gets the busy message, because its own open
    // session occupies that device. Closed and missing sessions share one message, and so do
    // archived and missing targets.
    const std::tuple<const char *, qint64, qint64, const char *> cases[] = {
        {"missing session", 999, ps, "این نشست باز نیست"},
        {"closed session", closed, ps, "این نشست باز نیست"},
        {"missing target", id, 999, "دستگاه مقصد پیدا نشد"},
        {"archived target", id, gone, "دستگاه مقصد پیدا نشد"},
        {"target in repair", id, repair, "«PC-R» در حال تعمیر است"},
        {"busy target", id, ps, "«PS-1» الان نشست باز دارد"},
        {"own device", id, pc, "«PC-1» الان نشست باز دارد"},
    };
    for (const auto &[what, session, target, refusal] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(refusalOf([&] { store->moveSession(session, target); }), u(refusal));
    }
    EXPECT_EQ(row(id).deviceId, pc);
}

// ---- controllers ----

TEST_F(SessionsTest, ControllerChangesAreKeptPerPlayedSecond)
{
    const qint64 id = startWithPads(ps);
    // Reads the raw column, which pins the stored form: pairs of played second and controller
    // count, oldest first.
    auto stored = [&] { return store->db().queryOne("SELECT controller_changes FROM sessions WHERE id = ?", {id}); };

    clock.advanceSeconds(600);
    store->setControllers(id, 2);
    EXPECT_EQ(stored()->text(0), QStringLiteral("[[600,2]]"));
    clock.advanceSeconds(300);
    store->setControllers(id, 3);
    EXPECT_EQ(stored()->text(0), QStringLiteral("[[600,2],[900,3]]"));
    // Back to 2 at the same second: the change at 900 is dropped.
    store->setControllers(id, 2);
    EXPECT_EQ(stored()->text(0), QStringLiteral("[[600,2]]"));
    // The count in force writes nothing.
    clock.advanceSeconds(100);
    store->setControllers(id, 2);
    EXPECT_EQ(stored()->text(0), QStringLiteral("[[600,2]]"));
    // While paused, two changes at one played second leave only the last.
    store->pauseSession(id);
    // Played time stands still during the pause at 600 + 300 + 100 = 1000. Both changes below fall
    // on that second although the clock moves 50 seconds before each, so 4 replaces 3.
    clock.advanceSeconds(50);
    store->setControllers(id, 3);
    clock.advanceSeconds(50);
    store->setControllers(id, 4);
    EXPECT_EQ(stored()->text(0), QStringLiteral("[[600,2],[1000,4]]"));
    // Back to the count before it at that second: the list shrinks.
    store->setControllers(id, 2);
    EXPECT_EQ(stored()->text(0), QStringLiteral("[[600,2]]"));
    // One controller differs from the 2 in force since second 600, so an entry at 1000 is written
    // again. The count from the start of the session plays no part in that comparison.
    store->setControllers(id, 1);
    EXPECT_EQ(stored()->text(0), QStringLiteral("[[600,2],[1000,1]]"));
}

TEST_F(SessionsTest, ControllersChangedBeforeAnyPlayCountFromTheStart)
{
    const qint64 id = startWithPads(ps);
    // 700 ms is still played second 0. The change therefore replaces the starting count, and no
    // entry is added to the change list.
    clock.advanceMs(700); // less than a played second
    store->setControllers(id, 2);
    SessionRow s = row(id);
    EXPECT_EQ(s.controllers, 2);
    EXPECT_TRUE(s.controllerChanges.empty());
    EXPECT_EQ(s.controllersNow(), 2);
    // The whole hour is priced at the count in force.
    clock.advanceSeconds(3600);
    // 3600.7 seconds have passed and 3600 whole ones count. At 80000 an hour that is four blocks
    // of 15 minutes at 20000 each; rounding the time up would start a fifth block.
    EXPECT_EQ(row(id).timeCost(clock.now()), 80000);
    EXPECT_EQ(store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, 80000}}), 80000);
}

TEST_F(SessionsTest, ControllerRefusals)
{
    const qint64 plain = start(pc);
    const qint64 pads = startWithPads(ps);
    const qint64 closed = start(addDevice(QStringLiteral("PS-2"), DeviceKind::console), std::nullopt, 2);
    store->closeSession(closed, std::nullopt, 0, QString(), {});
    // The plain tariff with 9 controllers gets the message about missing rates, so that check
    // comes before the range check.
    const std::tuple<const char *, qint64, int, const char *> cases[] = {
        {"missing", 999, 2, "این نشست باز نیست"},
        {"closed", closed, 2, "این نشست باز نیست"},
        {"no rates", plain, 2, "این تعرفه قیمت جدا برای تعداد دسته ندارد"},
        {"no rates, bad count", plain, 9, "این تعرفه قیمت جدا برای تعداد دسته ندارد"},
        {"count 0", pads, 0, "تعداد دسته باید بین ۱ تا ۸ باشد"},
        {"count 9", pads, 9, "تعداد دسته باید بین ۱ تا ۸ باشد"},
    };
    for (const auto &[what, session, count, refusal] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(refusalOf([&] { store->setControllers(session, count); }), u(refusal));
    }
}

// ---- closing ----

TEST_F(SessionsTest, CloseWritesTheAmountAndTheSplit)
{
    const qint64 c = customerWithBalance(u("سارا"), 50000);
    const qint64 id = start(pc, std::nullopt, 1, c);
    clock.advanceSeconds(1800);
    // The session is closed while still paused. The 600 seconds up to the close join the paused
    // total, so the bill stays at the 1800 seconds played before the pause.
    store->pauseSession(id);
    clock.advanceSeconds(600);
    std::vector<qint64> hooked;
    // Collects the ids, so the check below shows both which session was reported and that it was
    // reported once.
    store->onSessionClosed = [&](qint64 s) { hooked.push_back(s); };

    // 30 minutes at 60000 = 30000, minus 5000 discount.
    const qint64 amount = store->closeSession(
        id, std::nullopt, 5000, u("  خوش حساب "),
        {{PayMethod::cash, 10000}, {PayMethod::card, 0}, {PayMethod::credit, 15000}});
    // 10000 in cash and 15000 in credit make up the 25000. The zero card part passes but gets no
    // payment row, and the credit takes the balance from 50000 to 35000.
    EXPECT_EQ(amount, 25000);
    const SessionRow s = row(id);
    EXPECT_EQ(s.status, SessionStatus::closed);
    EXPECT_EQ(s.endedAt->toMSecsSinceEpoch(), clock.ms());
    EXPECT_FALSE(s.pausedAt);
    EXPECT_EQ(s.pausedTotalSec, 600);
    EXPECT_EQ(s.amount, 25000);
    EXPECT_EQ(s.discount, 5000);
    EXPECT_EQ(s.note, u("خوش حساب"));
    EXPECT_EQ(s.customerId, c);
    EXPECT_EQ(paymentsOf(id), (Pays{{"cash", 10000}, {"credit", 15000}}));
    EXPECT_EQ(store->db().queryOne("SELECT MIN(created_at) FROM payments WHERE session_id = ?", {id})->integer(0),
              clock.ms());
    EXPECT_EQ(balanceOf(c), 35000);
    EXPECT_EQ(hooked, std::vector<qint64>{id});

    EXPECT_EQ(refusalOf([&] { store->closeSession(id, std::nullopt, 0, QString(), {}); }),
              u("این نشست قبلاً بسته شده"));
    EXPECT_EQ(refusalOf([&] { store->closeSession(999, std::nullopt, 0, QString(), {}); }),
              u("این نشست قبلاً بسته شده"));
}

TEST_F(SessionsTest, CloseAtTheInstantTheBillShowed)
{
    const qint64 id = start(pc);
    clock.advanceSeconds(899); // 15 minutes: 15000
    const QDateTime shown = clock.now();
    const qint64 due = row(id).amountAt(shown);
    clock.advanceSeconds(120); // another billing block has started since
    // The given instant decides the bill as well as the end time. By the clock 1019 seconds have
    // passed, which is two blocks or 30000, and a split of 15000 would be refused.
    EXPECT_EQ(store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, due}}, shown), 15000);
    EXPECT_EQ(row(id).endedAt, shown);
}

TEST_F(SessionsTest, ClosePayerAndCustomerRules)
{
    const qint64 owner = customerWithBalance(u("مالک"), 0);
    const qint64 other = customerWithBalance(u("دیگری"), 0);
    const qint64 id = start(pc, std::nullopt, 1, owner);
    // A started block is billed in full, so one minute costs 15000.
    clock.advanceSeconds(60);
    // Debt goes on the session's own customer when none is chosen.
    store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::debt, 15000}});
    EXPECT_EQ(balanceOf(owner), -15000);
    EXPECT_EQ(row(id).customerId, owner);

    // A chosen customer becomes the session's customer and the payer.
    const qint64 id2 = start(ps, std::nullopt, 1, owner);
    clock.advanceSeconds(60);
    // The second debt goes to the chosen customer, and the owner stays at the -15000 of the first
    // close. The session is then linked to the one who pays, and a note of blanks is stored as
    // none.
    store->closeSession(id2, other, 0, u("   "), {{PayMethod::debt, 15000}});
    EXPECT_EQ(balanceOf(other), -15000);
    EXPECT_EQ(balanceOf(owner), -15000);
    EXPECT_EQ(row(id2).customerId, other);
    EXPECT_FALSE(row(id2).note);
}

TEST_F(SessionsTest, CloseRefusalsChangeNothing)
{
    const qint64 poor = customerWithBalance(u("کم پول"), 1000);
    const qint64 anon = start(pc);
    const qint64 owned = start(ps, std::nullopt, 1, poor);
    clock.advanceSeconds(600); // 15000 each
    bool hooked = false;
    // The hook stands for a finished close, so a refused one must not call it.
    store->onSessionClosed = [&](qint64) { hooked = true; };

    // The negative part needs a check of its own, since 20000 - 5000 equals the bill of 15000. The
    // short split misses the bill by 1. The sessions stay open after each refusal, which lets
    // several cases use the same one.
    const std::tuple<const char *, qint64, qint64, std::vector<PaymentPart>, const char *> cases[] = {
        {"negative discount", anon, -1, {{PayMethod::cash, 15000}}, "تخفیف نمیتواند منفی باشد"},
        {"short", anon, 0, {{PayMethod::cash, 14999}}, "جمع پرداختها با مبلغ نهایی نمیخواند"},
        {"negative part", anon, 0, {{PayMethod::cash, 20000}, {PayMethod::card, -5000}},
         "مبلغ پرداخت نمیتواند منفی باشد"},
        {"debt without a customer", anon, 0, {{PayMethod::debt, 15000}},
         "برای پرداخت با اعتبار یا نسیه اول مشتری را انتخاب کن"},
        {"credit above the balance", owned, 0, {{PayMethod::credit, 15000}},
         "اعتبار «کم پول» برای این مبلغ کافی نیست"},
    };
    for (const auto &[what, session, discount, parts, refusal] : cases) {
        SCOPED_TRACE(what);
        const QString before = contentOf(*store);
        EXPECT_EQ(refusalOf([&] { store->closeSession(session, std::nullopt, discount, QString(), parts); }),
                  u(refusal));
        EXPECT_EQ(contentOf(*store), before);
    }
    EXPECT_FALSE(hooked);
}

TEST_F(SessionsTest, CloseCountsLinesAndNeverGoesBelowZero)
{
    const qint64 product = store->saveProduct(u("نوشابه"), std::nullopt, 20000, false, 0, 0);
    const qint64 id = start(pc);
    store->addSessionItem(id, product);
    clock.advanceSeconds(60);
    // 15000 of time and 20000 of lines; a discount beyond both leaves 0.
    EXPECT_EQ(row(id).amountAt(clock.now()), 35000);
    // 35000 - 50000 would be -15000; the amount stops at 0. The single cash part of 0 matches that
    // amount and is dropped, so no payment row is written.
    EXPECT_EQ(store->closeSession(id, std::nullopt, 50000, QString(), {{PayMethod::cash, 0}}), 0);
    EXPECT_TRUE(paymentsOf(id).empty());
    EXPECT_EQ(row(id).amount, 0);
}

TEST_F(SessionsTest, HookErrorsNeverUndoAClose)
{
    const qint64 id = start(pc);
    // The error is a plain std::runtime_error and not a store refusal. The close is kept and the
    // caller does not see the exception.
    store->onSessionClosed = [](qint64) { throw std::runtime_error("wallet offline"); };
    EXPECT_NO_THROW(store->closeSession(id, std::nullopt, 0, QString(), {}));
    EXPECT_EQ(row(id).status, SessionStatus::closed);
    store->onSessionClosed = nullptr;
    // Calling an empty std::function would throw, so this shows that a store without a hook can
    // still be notified.
    EXPECT_NO_THROW(store->notifySessionClosed(id));
}

TEST_F(SessionsTest, CloseToAccountTakesCreditThenDebt)
{
    struct Case
    {
        qint64 balance;
        qint64 minutes; // played, at 60000 per hour in blocks of 15
        StoreAccountClose result;
        Pays pays;
        qint64 balanceAfter;
    };
    // The result reads debt, credit, net. A balance of 30000 pays that much of 50000 and the other
    // 20000 become debt, which ends at -20000. A customer already in debt has no credit to use, so
    // all of it becomes debt. A bill of 0 writes no payments and leaves the balance alone.
    const Case cases[] = {
        {30000, 50, {20000, 30000, 50000}, {{"credit", 30000}, {"debt", 20000}}, -20000},
        {-10000, 50, {50000, 0, 50000}, {{"debt", 50000}}, -60000},
        {80000, 50, {0, 50000, 50000}, {{"credit", 50000}}, 30000},
        {5000, 0, {0, 0, 0}, {}, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.balance);
        const qint64 customerId = customerWithBalance(QStringLiteral("C%1").arg(c.balance), c.balance);
        const qint64 device = addDevice(QStringLiteral("D%1").arg(c.balance));
        // 60000 per hour by the minute: 50 minutes are 50000.
        const qint64 id = store->startSession(customerId, device, std::nullopt,
                                              tariff(hourly(60000, {}, 1)), {});
        int hooks = 0;
        store->onSessionClosed = [&](qint64) { ++hooks; };
        // The clock itself is not moved. Time is billed up to the given instant, which is also
        // stored as the end.
        const QDateTime at = clock.now().addSecs(c.minutes * 60);
        EXPECT_EQ(store->closeSessionToAccount(id, u("پایان اعتبار"), at), c.result);
        EXPECT_EQ(paymentsOf(id), c.pays);
        EXPECT_EQ(balanceOf(customerId), c.balanceAfter);
        const SessionRow s = row(id);
        EXPECT_EQ(s.amount, c.result.net);
        EXPECT_EQ(s.endedAt, at);
        EXPECT_EQ(s.note, u("پایان اعتبار"));
        EXPECT_EQ(hooks, 1);
    }
}

TEST_F(SessionsTest, CloseToAccountRefusals)
{
    const qint64 anon = start(pc);
    EXPECT_EQ(refusalOf([&] { store->closeSessionToAccount(anon, std::nullopt, clock.now()); }),
              u("این نشست مشتری ثبتشده ندارد"));
    EXPECT_EQ(refusalOf([&] { store->closeSessionToAccount(999, std::nullopt, clock.now()); }),
              u("این نشست قبلاً بسته شده"));
    store->closeSession(anon, std::nullopt, 0, QString(), {});
    // The session still has no registered customer, yet the message is now the one for closed
    // sessions, so that check comes first.
    EXPECT_EQ(refusalOf([&] { store->closeSessionToAccount(anon, std::nullopt, clock.now()); }),
              u("این نشست قبلاً بسته شده"));
}

// ---- queries ----

TEST_F(SessionsTest, ClosedSessionsNewestFirstByDeviceAndStart)
{
    std::vector<qint64> onPc;
    std::vector<qint64> onPs;
    // Each round takes 1 + 60 + 3600 = 3661 seconds. PC-1 starts at 0, 3661 and 7322 seconds, and
    // PS-1 one second after it each time.
    for (int i = 0; i < 3; ++i) {
        onPc.push_back(start(pc));
        clock.advanceSeconds(1);
        onPs.push_back(start(ps));
        clock.advanceSeconds(60);
        store->closeSession(onPc.back(), std::nullopt, 0, QString(), {{PayMethod::cash, 15000}});
        store->closeSession(onPs.back(), std::nullopt, 0, QString(), {{PayMethod::cash, 15000}});
        clock.advanceSeconds(3600);
    }
    start(pc); // open: never listed
    auto ids = [](const std::vector<SessionRow> &rows) {
        std::vector<qint64> out;
        for (const SessionRow &r : rows)
            out.push_back(r.id);
        return out;
    };
    EXPECT_EQ(ids(store->closedSessions(pc, 10)), (std::vector<qint64>{onPc[2], onPc[1], onPc[0]}));
    // The limit applies after sorting across all devices. In the last round PS-1 started later, so
    // it comes before PC-1.
    EXPECT_EQ(ids(store->closedSessions(std::nullopt, 2)), (std::vector<qint64>{onPs[2], onPc[2]}));
    // This is the start of the second round, 3661 seconds in. The first PS-1 session began at
    // second 1 and drops out, while those at 3662 and 7323 stay.
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(kStart + 3661 * 1000);
    EXPECT_EQ(ids(store->closedSessions(ps, 10, from)), (std::vector<qint64>{onPs[2], onPs[1]}));
}

TEST_F(SessionsTest, ClosedSessionTotalsFollowTheRowsMinuteRule)
{
    // Closes a session after played seconds (a pause in the middle when asked).
    const auto play = [&](qint64 device, qint64 seconds, qint64 pausedSeconds, qint64 paid) {
        const qint64 id = start(device);
        if (pausedSeconds > 0) {
            clock.advanceSeconds(seconds / 2);
            store->pauseSession(id);
            clock.advanceSeconds(pausedSeconds);
            store->resumeSession(id);
            // Subtracting the first half keeps odd values whole: 89 seconds are played as 44 and
            // 45.
            clock.advanceSeconds(seconds - seconds / 2);
        } else {
            clock.advanceSeconds(seconds);
        }
        // A discount brings the bill to the paid figure.
        const qint64 price = row(id).amountAt(clock.now());
        store->closeSession(id, std::nullopt, price - paid, QString(), {{PayMethod::cash, paid}});
        clock.advanceSeconds(5);
        return id;
    };
    play(pc, 89, 0, 1000); // before the period below
    const QDateTime from = clock.now();
    play(pc, 89, 0, 15000);
    play(pc, 89, 40, 15000);
    play(ps, 59, 0, 0);
    play(ps, 7260, 600, 122000);
    start(pc); // open: never counted
    clock.advanceSeconds(900);

    struct Case
    {
        const char *name;
        std::optional<qint64> device;
        std::optional<QDateTime> from;
        BraxStore::SessionTotals expected;
    };
    // Minutes are cut off per session before they are added: 1 + 1 + 1 + 0 + 121 = 124. Adding the
    // seconds first would give 7586 / 60 = 126. The row starting now covers a period with no
    // closed session, where all figures are 0.
    const Case cases[] = {
        {"all", std::nullopt, std::nullopt, {5, 1 + 1 + 1 + 0 + 121, 153000}},
        {"period", std::nullopt, from, {4, 1 + 1 + 0 + 121, 152000}},
        {"device in period", pc, from, {2, 2, 30000}},
        {"59 s adds nothing", ps, from, {2, 121, 122000}},
        {"nothing", pc, clock.now(), {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->closedSessionTotals(c.device, c.from, clock.now()), c.expected);
        // The same figures as the listed rows give, one by one.
        BraxStore::SessionTotals listed;
        // The limit of 1000 is far above the number of rows, so nothing is cut from the
        // comparison.
        for (const SessionRow &r : store->closedSessions(c.device, 1000, c.from)) {
            ++listed.sessions;
            listed.minutes += r.playedSeconds(clock.now()) / 60;
            listed.amount += r.amount.value_or(0);
        }
        EXPECT_EQ(listed, c.expected);
    }
}

TEST_F(SessionsTest, DayStatsAndPlayedMinutes)
{
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(kStart);
    const qint64 a = start(pc);
    const qint64 b = start(ps);
    clock.advanceSeconds(1800);
    store->pauseSession(b);
    clock.advanceSeconds(600);
    store->resumeSession(b);
    clock.advanceSeconds(1200);
    // The second session played 50 minutes, which is four started blocks, so both bills come to
    // 60000.
    store->closeSession(a, std::nullopt, 0, QString(), {{PayMethod::cash, 60000}});
    store->closeSession(b, std::nullopt, 0, QString(), {{PayMethod::cash, 60000}});
    // A counter sale counts in the revenue of its own day.
    const qint64 product = store->saveProduct(u("کیک"), std::nullopt, 7000, false, 0, 0);
    // Belongs to no session, so it adds 7000 to the revenue of 120000 and leaves the session count
    // at 2.
    store->sellBuffet(std::nullopt, 0, {{product, 1}}, {{PayMethod::cash, 7000}});

    const DayStats stats = store->dayStats(day, day.addDays(1));
    EXPECT_EQ(stats.sessions, 2);
    EXPECT_EQ(stats.minutes, 110); // 3600 s each, 600 of them paused
    EXPECT_EQ(stats.revenue, 127000);
    const DayStats none = store->dayStats(day.addDays(1), day.addDays(2));
    EXPECT_EQ(std::tie(none.sessions, none.minutes, none.revenue), std::make_tuple(0, 0, 0));

    // Open sessions count up to now, a paused one up to its pause.
    const qint64 c = start(pc);
    clock.advanceSeconds(90);
    const qint64 d = start(ps);
    clock.advanceSeconds(45);
    store->pauseSession(d);
    clock.advanceSeconds(1000);
    // Seconds are added before dividing, unlike in closedSessionTotals. The open session played 90
    // + 45 + 1000 = 1135 seconds and the paused one 45, together 1180 or 19 minutes. Cut off one
    // by one they would give 18.
    EXPECT_EQ(store->playedMinutes(day, day.addDays(1), clock.now()), 110 + (1135 + 45) / 60);
    EXPECT_EQ(store->playedMinutes(day.addDays(1), day.addDays(2), clock.now()), 0);
    (void)c;
}

// The totals are kept between reads: everyday changes on the store's own
// connection bring them up to date without summing the whole period again;
// what it cannot follow (another connection's commit, a changed closed
// session, more changes than it remembers) sums again. After every step the
// figures equal one sum over the table.
TEST_F(SessionsTest, ClosedSessionTotalsStayRightWithoutSummingEverythingAgain)
{
    // Plays for the given seconds and closes with a discount that brings the bill down to the paid
    // figure. Nothing paid means an empty split, and the floor of 0 keeps the discount from going
    // negative.
    const auto closeAfter = [&](qint64 id, qint64 seconds, qint64 paid) {
        clock.advanceSeconds(seconds);
        const qint64 price = row(id).amountAt(clock.now());
        store->closeSession(id, std::nullopt, std::max<qint64>(price - paid, 0), QString(),
                            paid > 0 ? std::vector<PaymentPart>{{PayMethod::cash, paid}} : std::vector<PaymentPart>{});
    };
    closeAfter(start(pc), 600, 10000);
    // The next session starts at this very instant and must be counted, as the lower bound is
    // inclusive.
    const QDateTime period = clock.now();
    closeAfter(start(ps), 1300, 21000);

    // The whole period in one statement: what the figures must be.
    const auto reference = [&](std::optional<qint64> device, std::optional<QDateTime> from) {
        std::string sql = "SELECT COUNT(*), COALESCE(SUM(amount), 0), COALESCE(SUM(MAX((COALESCE(ended_at, ?)"
                          " - started_at) / 1000 - paused_total_sec, 0) / 60), 0) FROM sessions WHERE status = 'closed'";
        // Parameters bind by position. The clock comes first because its placeholder stands in the
        // select list; the period and the device are then added in the same order as their
        // conditions.
        SqlParams params{clock.ms()};
        if (from) {
            sql += " AND started_at >= ?";
            params.emplace_back(from->toMSecsSinceEpoch());
        }
        if (device) {
            sql += " AND device_id = ?";
            params.emplace_back(*device);
        }
        const SqlRow r = *store->db().queryOne(sql, params);
        // The select list has the amount before the minutes, while SessionTotals takes the minutes
        // second, hence index 2 before index 1.
        return BraxStore::SessionTotals{r.integer(0), r.integer(2), r.integer(1)};
    };
    // Whole-period sums the store runs.
    int sums = 0;
    // SQLite calls this back as statements start on the store's own connection. The callback holds
    // a pointer to the local counter, so tracing must be switched off before the test ends.
    sqlite3_trace_v2(
        store->db().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *count, void *stmt, void *) {
            // Whole-period sums are recognised by this piece of their text. The reference query
            // uses COALESCE on ended_at and does not contain it, so it is not counted. If the
            // store's query is reworded, this text must follow, or the counter stays at 0.
            if (std::string(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))).find("ended_at IS NOT NULL") !=
                std::string::npos)
                ++*static_cast<int *>(count);
            return 0;
        },
        &sums);

    const qint64 open = start(pc);
    qint64 second = 0;
    struct Step
    {
        const char *what;
        std::function<void()> act;
        bool sumsAgain;
    };
    // The steps run in order and build on each other, so they cannot be rearranged freely: the
    // second step opens the session that another connection closes later. The step that changes a
    // counted session finds it by its amount of 10000, which only the first close of this test
    // left behind.
    const Step steps[] = {
        {"first reads", [] {}, true},
        {"a session starts", [&] { second = start(ps); }, false},
        {"pauses, resumes, an extension",
         [&] {
             store->pauseSession(open);
             clock.advanceSeconds(30);
             store->resumeSession(open);
             store->extendSession(open, 30);
         },
         false},
        {"the open session closes", [&] { closeAfter(open, 900, 15000); }, false},
        {"a close rolled back",
         [&] {
             const qint64 next = start(pc);
             // The close with an amount of 5 is seen by the connection but undone by the
             // exception. It must not stay in the kept totals. The session is still open
             // afterwards and is then closed properly.
             EXPECT_THROW(store->transaction([&] {
                 store->db().exec("UPDATE sessions SET status = 'closed', ended_at = ?, amount = 5 WHERE id = ?",
                                  {clock.ms(), next});
                 throw StoreException(QStringLiteral("no"));
             }),
                          StoreException);
             closeAfter(next, 200, 0);
         },
         false},
        {"a closed session without an end counts up to now",
         [&] {
             // With no end stored, the minutes depend on the moment of reading: 2 at the insert
             // and 3 once the clock has moved on 60 seconds. The kept totals must therefore work
             // such rows out anew at each read.
             store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status, amount)"
                              " VALUES(?, '{}', ?, 'closed', 700)",
                              {pc, clock.ms() - 120000});
             clock.advanceSeconds(60);
         },
         false},
        {"another connection closes a session",
         [&] {
             // The commit comes from outside the store's connection, so the store cannot have
             // followed the change row by row. The end lies an hour ahead of the clock, which
             // makes the added minutes easy to miss if old totals were returned.
             SqlDatabase other(store->path());
             other.exec("UPDATE sessions SET status = 'closed', ended_at = ?, amount = 40000 WHERE id = ?",
                        {clock.ms() + 3600000, second});
         },
         true},
        {"a counted session is changed", [&] { store->db().exec("UPDATE sessions SET amount = amount + 1 WHERE amount = 10000"); },
         true},
        {"more changes than the store remembers",
         [&] {
             const qint64 s = start(pc);
             // Each pass stores a different limit, so there are 70 real changes to one open
             // session before it closes, with no read of the totals in between.
             for (int i = 0; i < 70; ++i)
                 store->setSessionLimit(s, 60 + i);
             closeAfter(s, 60, 0);
         },
         true},
    };
    // Covers everything, a period, a device, and a device within a period. The totals of each
    // filter have to be kept and brought up to date separately.
    const std::pair<std::optional<qint64>, std::optional<QDateTime>> filters[] = {
        {std::nullopt, std::nullopt}, {std::nullopt, period}, {pc, std::nullopt}, {ps, period}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Reset after the step has acted, so the count covers the reads below and nothing the step
        // ran itself.
        sums = 0;
        for (const auto &[device, from] : filters)
            EXPECT_EQ(store->closedSessionTotals(device, from, clock.now()), reference(device, from));
        // When the totals cannot be followed, each of the four filters sums once, which gives 4.
        // Otherwise not a single sum may run.
        EXPECT_EQ(sums, step.sumsAgain ? int(std::size(filters)) : 0);
    }
    sqlite3_trace_v2(store->db().handle(), 0, nullptr, nullptr);
}
