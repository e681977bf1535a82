/*
 * Builds a throwaway hall database, filled or empty, with a floor controller running on it at a
 * fixed instant. The constructor installs the clock, copies the filled file if asked to, then
 * opens the store and hands it to the controller. fillHall() writes the sample data and moves the
 * shared clock back and forth as it goes, so it must leave the clock at the fixed instant.
 */
#include "tools/gallery/demo_hall.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/store.h"

#include <QFile>
#include <QTimeZone>

namespace gallery {

namespace {

// The gallery's clock: still at the shots' instant, moved only while a hall
// is written.
qint64 &clockMs()
{
    // Handed out by reference, so fillHall() and the constructor move the very value that the
    // clock source reads.
    static qint64 ms = DemoHall::now().toMSecsSinceEpoch();
    return ms;
}

} // namespace

QDateTime DemoHall::now()
{
    // The instant is fixed in Tehran time and only then converted: 20:00 there is 16:30 UTC on any
    // machine, while the hour shown follows the local zone.
    return QDateTime(QDate(2026, 12, 17), QTime(20, 0), QTimeZone("Asia/Tehran")).toLocalTime();
}

DemoHall *DemoHall::of(QObject *host)
{
    // Finds the hall by the object name set in the constructor and casts unchecked, so no other
    // object below the host may bear that name. The result is null when there is none.
    return static_cast<DemoHall *>(host->findChild<QObject *>(QStringLiteral("demoHall")));
}

DemoHall::DemoHall(Fill fill, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("demoHall"));
    Clock::setSource([] { return clockMs(); });
    const QString path = m_dir.filePath(QStringLiteral("brax-demo.db"));
    if (fill == Fill::hall) {
        // The filled hall is written once per run and copied for each shot.
        static QTemporaryDir once;
        // The static initializer runs for the first filled hall only. The store is closed before
        // the path is returned, so the copies are taken from a file this code no longer has open.
        static const QString filled = [] {
            const QString file = once.filePath(QStringLiteral("brax-demo.db"));
            auto store = BraxStore::openFile(file);
            fillHall(*store);
            store->close();
            return file;
        }();
        QFile::copy(filled, path);
    }
    m_store = BraxStore::openFile(path);
    clockMs() = now().toMSecsSinceEpoch();
    m_floor = std::make_unique<FloorController>(*m_store);
}

DemoHall::~DemoHall()
{
    // The controller works on a reference to the store, so it is disposed of and destroyed before
    // the store closes.
    m_floor->dispose();
    m_floor.reset();
    m_store->close();
}

void DemoHall::fillHall(BraxStore &s)
{
    const qint64 t0 = now().toMSecsSinceEpoch();

    const qint64 pcTariff = s.saveTariff(QStringLiteral("کامپیوتر — ساعتی"), TariffMode::hourly, 60000, 15);
    StoreTariffFields pads;
    pads.controllerRates = {{2, 100000}, {3, 120000}, {4, 140000}};
    pads.minimumMinutes = 30;
    const qint64 consoleTariff = s.saveTariff(QStringLiteral("کنسول"), TariffMode::hourly, 80000, 15, pads);
    StoreTariffFields pack;
    pack.packageMinutes = 120;
    pack.packagePrice = 100000;
    s.saveTariff(QStringLiteral("بسته دو ساعته"), TariffMode::package, 40000, 0, pack);

    const qint64 vip = s.saveGroup(QStringLiteral("VIP"), DeviceKind::pc, pcTariff, 0);
    const qint64 consoles = s.saveGroup(QStringLiteral("کنسول‌ها"), DeviceKind::console, consoleTariff, 1);
    s.saveGroup(QStringLiteral("شبیه‌سازها"), DeviceKind::other, std::nullopt, 3);

    std::vector<qint64> ids;
    const auto add = [&](const QString &name, DeviceKind kind, std::optional<qint64> group, const QString &note = {}) {
        StoreDeviceFields f;
        if (!note.isEmpty())
            f.note = note;
        ids.push_back(s.saveDevice(name, kind, group, f));
        return ids.back();
    };
    // PC 5 and PC 6 go into the VIP group, the first four into none.
    for (int i = 1; i <= 6; ++i)
        add(QStringLiteral("PC ") + QString::number(i), DeviceKind::pc, i > 4 ? std::optional(vip) : std::nullopt,
            i == 5 ? QStringLiteral("کارت گرافیک RTX 4070، مانیتور ۲۴۰ هرتز") : QString());
    const qint64 ps1 = add(QStringLiteral("PS5 شماره ۱"), DeviceKind::console, consoles);
    const qint64 ps2 = add(QStringLiteral("PS5 شماره ۲"), DeviceKind::console, consoles);
    const qint64 xbox = add(QStringLiteral("Xbox"), DeviceKind::console, consoles);
    const qint64 sim = add(QStringLiteral("شبیه‌ساز رانندگی"), DeviceKind::other, std::nullopt);
    const qint64 pc7 = add(QStringLiteral("PC 7"), DeviceKind::pc, std::nullopt);
    const qint64 pc8 = add(QStringLiteral("PC 8"), DeviceKind::pc, std::nullopt, QStringLiteral("فن پردازنده صدا می‌دهد"));
    s.setMaintenance(pc8, true);
    Q_UNUSED(pc7);

    const qint64 tea = s.saveProduct(QStringLiteral("چای"), QStringLiteral("نوشیدنی"), 15000, false, 0, 0);
    const qint64 soda = s.saveProduct(QStringLiteral("نوشابه"), QStringLiteral("نوشیدنی"), 25000, false, 0, 0);
    const qint64 ali = s.saveCustomer(QStringLiteral("علی رضایی"), QString(), QStringLiteral("09121234567"));
    const qint64 sara = s.saveCustomer(QStringLiteral("سارا محمدی"), QString(), QString());

    const std::vector<Tariff> tariffs = s.tariffs();
    const auto start = [&](qint64 device, qint64 playedSec, std::optional<qint64> limit, std::optional<qint64> customer,
                           int controllers = 1, const Tariff *tariff = nullptr) {
        StoreStartSessionFields f;
        f.now = QDateTime::fromMSecsSinceEpoch(t0 - playedSec * 1000);
        f.controllers = controllers;
        // Tariffs are picked by position: index 1 for more than one controller, otherwise 0,
        // unless the caller passes one. Adding or reordering tariffs above can shift these picks.
        const Tariff &t = tariff ? *tariff : tariffs[controllers > 1 ? 1 : 0];
        return s.startSession(customer, device, limit, t, f);
    };

    // A month of closed sessions, a few a day.
    for (int day = 30; day >= 0; --day) {
        for (int k = 0; k < 4; ++k) {
            // Cycles through the first ten devices saved, so PC 7 and PC 8, at positions 10 and
            // 11, get no closed sessions.
            const qint64 device = ids[std::size_t((day * 4 + k) % 10)];
            // Goes back whole days, then 6 to 3 hours, then 0, 10 or 20 minutes. Day 1 with k = 2
            // is 1 day, 4 hours and 10 minutes before 20:00, so 15:50 the day before.
            const qint64 startMs = t0 - qint64(day) * 86400000 - (6 - k) * 3600000LL - (day % 3) * 600000LL;
            if (startMs + 5400000 > t0)
                continue;
            // Moved to the session's start, so whatever reads the clock during these writes sees
            // that time and not the shots' instant.
            clockMs() = startMs;
            StoreStartSessionFields f;
            f.now = QDateTime::fromMSecsSinceEpoch(startMs);
            if (k == 1)
                f.customer = QStringLiteral("مهمان سالن");
            const std::optional<qint64> customer = k == 0 ? std::optional(day % 2 ? ali : sara) : std::nullopt;
            const qint64 id = s.startSession(customer, device, std::nullopt, tariffs[0], f);
            if (k == 2) {
                s.addSessionItem(id, tea);
                s.addSessionItem(id, soda);
            }
            // Scatters the lengths repeatably between 1200 and 7199 seconds: day 1 with k = 2
            // gives 1200 + 33 * 97 = 4401. The latest start is 3 hours before t0, so every session
            // has ended by then.
            const qint64 played = 1200 + ((day * 7 + k * 13) * 97) % 6000;
            const QDateTime end = QDateTime::fromMSecsSinceEpoch(startMs + played * 1000);
            // The session itself works out its price at the end time, after the items were added.
            // The payment is that less the discount, held at 0 should the discount be larger.
            const qint64 price = s.session(id)->amountAt(end);
            const qint64 discount = k == 3 ? 10000 : 0;
            s.closeSession(id, std::nullopt, discount, k == 3 ? QStringLiteral("تولد") : QString(),
                           {{PayMethod::cash, std::max<qint64>(price - discount, 0)}}, end);
        }
    }
    // Back to the fixed instant before the sessions that are still running are added.
    clockMs() = t0;

    start(ids[0], 3925, std::nullopt, ali);
    start(ids[1], 57 * 60 + 20, 60, std::nullopt);
    start(ids[2], 34 * 60, 30, sara);
    const qint64 paused = start(ids[3], 2400, std::nullopt, std::nullopt);
    // pauseSession() is given no time, so the clock is set back for it: the session began 40
    // minutes before t0 and is paused 10 minutes before, after 30 minutes of play.
    clockMs() = t0 - 600000;
    s.pauseSession(paused);
    clockMs() = t0;
    start(ps1, 1500, std::nullopt, std::nullopt, 2);
    start(xbox, 1200, 120, std::nullopt);
    // The tariff is passed explicitly, as a single controller would otherwise select index 0.
    start(sim, 4000, std::nullopt, std::nullopt, 1, &tariffs[2]);
    Q_UNUSED(ps2);
}

} // namespace gallery
