/*
 * Builds one demo hall in a database inside a temporary directory and hands the same instance to
 * each caller in the process. The first call installs a clock source that reads g_clockMs, fills
 * the store while moving that variable through past moments, then creates the floor controller
 * over the result. Start times are passed explicitly, while calls without a time argument depend
 * on where the clock stands, so the order of assignments and store calls in fill matters.
 */
#include "tools/gallery/panel_hall.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "ui/brand/art_backdrop.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace gallery {

namespace {

// 2026-03-10 18:30 in Tehran.
constexpr qint64 kNow = 1773154800000;
// Shared by fill and the clock source. It moves while the hall is filled, whereas kNow stays the
// fixed point that offsets are counted from.
qint64 g_clockMs = kNow;

// Counts back from kNow, not from g_clockMs, so moving the clock never shifts a start time.
QDateTime minutesAgo(qint64 minutes)
{
    return QDateTime::fromMSecsSinceEpoch(kNow - minutes * 60000);
}

// The start goes into f.now, independent of the clock. An empty name leaves f.customer unset
// rather than storing an empty string.
StoreStartSessionFields startedAt(qint64 minutesBefore, int controllers = 1, const QString &name = QString())
{
    StoreStartSessionFields f;
    f.now = minutesAgo(minutesBefore);
    f.controllers = controllers;
    if (!name.isEmpty())
        f.customer = name;
    return f;
}

void fill(BraxStore &s, PanelHall &hall)
{
    const qint64 pcTariff = s.saveTariff(QStringLiteral("کامپیوتر — ساعتی"), TariffMode::hourly, 60000, 15);
    StoreTariffFields pads;
    pads.controllerRates = {{2, 110000}, {3, 130000}, {4, 150000}};
    hall.padsTariff = s.saveTariff(QStringLiteral("کنسول دسته‌ای"), TariffMode::hourly, 80000, 1, pads);
    StoreTariffFields pack;
    pack.packageMinutes = 120;
    pack.packagePrice = 100000;
    s.saveTariff(QStringLiteral("بسته دو ساعته"), TariffMode::package, 50000, 0, pack);
    const qint64 pcs = s.saveGroup(QStringLiteral("کامپیوترها"), DeviceKind::pc, pcTariff, 0);
    const qint64 consoles = s.saveGroup(QStringLiteral("کنسول‌ها"), DeviceKind::console, hall.padsTariff, 1);

    hall.pcFree = s.saveDevice(QStringLiteral("PC ۱"), DeviceKind::pc, pcs);
    hall.pcOpen = s.saveDevice(QStringLiteral("PC ۲"), DeviceKind::pc, pcs);
    hall.pcOvertime = s.saveDevice(QStringLiteral("PC ۳"), DeviceKind::pc, pcs);
    hall.pcPaused = s.saveDevice(QStringLiteral("PC ۴"), DeviceKind::pc, pcs);
    hall.pcRepair = s.saveDevice(QStringLiteral("PC ۵"), DeviceKind::pc, pcs);
    hall.consoleFree = s.saveDevice(QStringLiteral("PS5 ۱"), DeviceKind::console, consoles);
    hall.consoleWarning = s.saveDevice(QStringLiteral("PS5 ۲"), DeviceKind::console, consoles);
    hall.consoleBill = s.saveDevice(QStringLiteral("PS5 ۳"), DeviceKind::console, consoles);
    s.saveDevice(QStringLiteral("سیمولاتور"), DeviceKind::other, std::nullopt);
    s.setMaintenance(hall.pcRepair, true);

    const qint64 sara = s.saveCustomer(QStringLiteral("سارا احمدی"), QString(), QStringLiteral("09121234567"));
    const qint64 reza = s.saveCustomer(QStringLiteral("رضا کریمی"), QString(), QStringLiteral("09351112233"));
    s.saveCustomer(QStringLiteral("مینا رستمی"), QString(), QStringLiteral("09194445566"));
    const qint64 ali = s.saveCustomer(QStringLiteral("علی رضایی"), QString(), QString());
    s.saveCustomer(QStringLiteral("نوید صالحی"), QString(), QStringLiteral("09127778899"));
    s.saveCustomer(QStringLiteral("بهار نیک‌نام"), QString(), QStringLiteral("09013334455"));
    s.topUp(sara, 45000, PayMethod::cash);
    s.topUp(ali, 120000, PayMethod::card);
    // Written straight to the row, bypassing the store's methods, so that one customer has a
    // negative balance beside the two topped-up ones.
    s.db().exec("UPDATE customers SET balance = -12000 WHERE id = ?", {reza});

    const qint64 tea = s.saveProduct(QStringLiteral("چای"), QStringLiteral("نوشیدنی"), 15000, true, 24, 5);
    const qint64 soda = s.saveProduct(QStringLiteral("نوشابه"), QStringLiteral("نوشیدنی"), 25000, true, 3, 5);
    s.saveProduct(QStringLiteral("کیک"), QStringLiteral("تنقلات"), 30000, true, 0, 4);
    const qint64 chips = s.saveProduct(QStringLiteral("چیپس"), QStringLiteral("تنقلات"), 20000, false, 0, 0);
    s.saveProduct(QStringLiteral("قهوه"), QStringLiteral("نوشیدنی"), 45000, false, 0, 0);

    const std::vector<Tariff> tariffs = s.tariffs();
    // Picked by position: this relies on the store listing the hourly PC tariff first and the
    // console tariff second, the order they were saved in.
    const Tariff &pcT = tariffs[0];
    const Tariff &padsT = tariffs[1];

    // A month of console plays, for the picker's order.
    const QStringList played{QStringLiteral("FIFA 24"), QStringLiteral("EA FC 25"), QStringLiteral("GTA V"),
                             QStringLiteral("Mortal Kombat 1"), QStringLiteral("Call of Duty"),
                             QStringLiteral("Tekken 8")};
    for (int day = 1; day <= 12; ++day) {
        g_clockMs = kNow - qint64(day) * 86400000;
        // Each play starts an hour before that day's clock and closes 30 minutes after it, so it
        // lasts 90 minutes. Closing it inside the loop frees the console for the next pass and for
        // the open session below.
        const qint64 id = s.startSession(std::nullopt, hall.consoleBill, std::nullopt, padsT,
                                         startedAt(day * 1440 + 60));
        // Remainders 0, 1 and 2 all give the first title, so it opens six of the twelve plays.
        // With the second game set below, it totals 8 uses, the next two titles 2 each and the
        // last three 4 each.
        s.setSessionGame(id, played[day % played.size() < 3 ? 0 : day % played.size()]);
        g_clockMs += 1200000;
        s.setSessionGame(id, played[(day + 1) % played.size()]);
        g_clockMs += 600000;
        s.closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, s.session(id)->amountAt(Clock::now())}});
    }
    s.addConsoleGame(QStringLiteral("Spider-Man 2"));

    // The open sessions of the shots.
    g_clockMs = kNow - 3600000 * 2;
    const qint64 open = s.startSession(reza, hall.pcOpen, std::nullopt, pcT, startedAt(75, 1, QStringLiteral("رضا کریمی")));
    s.addSessionItem(open, tea);
    s.addSessionItem(open, tea);
    s.addSessionItem(open, chips);
    // A 60-minute limit begun 61 minutes ago is one minute over at kNow.
    s.startSession(std::nullopt, hall.pcOvertime, 60, pcT, startedAt(61, 1, QStringLiteral("مهمان")));
    const qint64 paused = s.startSession(std::nullopt, hall.pcPaused, 120, pcT, startedAt(50));
    // The pause takes its time from the clock, so the clock moves first: begun 50 minutes ago and
    // paused 10 minutes ago, the session ran for 40 of its 120 minutes.
    g_clockMs = kNow - 600000;
    s.pauseSession(paused);

    // The warning console has 40 s left of its hour.
    StoreStartSessionFields team = startedAt(0, 2, QStringLiteral("تیم آبی"));
    // Replaces the start from startedAt, which only handles whole minutes: 3560 seconds is 59 min
    // 20 s ago.
    team.now = QDateTime::fromMSecsSinceEpoch(kNow - (3600 - 40) * 1000LL);
    const qint64 warning = s.startSession(std::nullopt, hall.consoleWarning, 60, padsT, team);
    g_clockMs = team.now->toMSecsSinceEpoch() + 60000;
    s.setSessionGame(warning, QStringLiteral("FIFA 24"));
    g_clockMs = kNow - 20 * 60000;
    s.setSessionGame(warning, QStringLiteral("EA FC 25"));
    s.addSessionItem(warning, soda);

    g_clockMs = kNow - 3600000;
    const qint64 billed = s.startSession(sara, hall.consoleBill, std::nullopt, padsT,
                                         startedAt(95, 2, QStringLiteral("سارا احمدی")));
    g_clockMs = kNow - 94 * 60000;
    s.setSessionGame(billed, QStringLiteral("GTA V"));
    s.addSessionItem(billed, tea);
    s.addSessionItem(billed, tea);
    s.addSessionItem(billed, soda);
    // Back to the held instant. Without this, everything read later would see the clock 94 minutes
    // in the past.
    g_clockMs = kNow;
}

} // namespace

PanelHall &panelHall()
{
    // Statics are destroyed in reverse order, so the controller goes before the store it refers
    // to, and the directory is removed last.
    static QTemporaryDir dir;
    static std::unique_ptr<BraxStore> store;
    static std::unique_ptr<FloorController> floor;
    static PanelHall hall;
    if (!floor) {
        // Must precede fill, whose changes to g_clockMs take effect only through this source.
        Clock::setSource([] { return g_clockMs; });
        store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-panel-hall.db")));
        fill(*store, hall);
        floor = std::make_unique<FloorController>(*store);
        hall.floor = floor.get();
    }
    return hall;
}

void panelPage(QWidget *host)
{
    auto *backdrop = new ArtBackdrop(0.8, host);
    backdrop->setGeometry(host->rect());
}

} // namespace gallery
