#pragma once

// The big hall of the benchmarks: 200 devices (every third a console),
// 150 open sessions, 5,000 customers, 50,000 closed sessions over a year with
// their payments and, on the consoles, their games, and 60 products.
// The sizes come from the environment when set, for the growth figures:
//   BRAX_BENCH_DEVICES    devices (200)
//   BRAX_BENCH_OPEN       open sessions, at most one per device (150)
//   BRAX_BENCH_CUSTOMERS  customers (5000)
//   BRAX_BENCH_CLOSED     closed sessions (50000) over the last year
#include "core/store.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace bench {

// A size from the environment, or the default when unset or not a number
// above 0.
inline int sizeFromEnv(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

inline const int kDevices = sizeFromEnv("BRAX_BENCH_DEVICES", 200);
inline const int kOpen = std::min(sizeFromEnv("BRAX_BENCH_OPEN", 150), kDevices);
inline const int kCustomers = sizeFromEnv("BRAX_BENCH_CUSTOMERS", 5000);
inline const int kClosed = sizeFromEnv("BRAX_BENCH_CLOSED", 50000);
constexpr int kProducts = 60;
constexpr qint64 kNow = 1773124200000; // 2026-03-10 10:00 in Tehran

inline void fillHall(BraxStore &s)
{
    SqlDatabase &db = s.db();
    StoreTariffFields pads;
    pads.controllerRates = {{2, 80000}, {3, 100000}, {4, 120000}};
    const qint64 pcTariff = s.saveTariff(QStringLiteral("PC ساعتی"), TariffMode::hourly, 50000, 15);
    const qint64 consoleTariff = s.saveTariff(QStringLiteral("کنسول"), TariffMode::perMinute, 60000, 1, pads);
    StoreTariffFields pack;
    pack.packageMinutes = 120;
    pack.packagePrice = 100000;
    s.saveTariff(QStringLiteral("بسته دو ساعته"), TariffMode::package, 40000, 15, pack);
    const qint64 pcGroup = s.saveGroup(QStringLiteral("PC"), DeviceKind::pc, pcTariff, 1);
    const qint64 consoleGroup = s.saveGroup(QStringLiteral("کنسول"), DeviceKind::console, consoleTariff, 2);
    for (int i = 0; i < kDevices; ++i) {
        const bool console = i % 3 == 0;
        s.saveDevice(QStringLiteral("دستگاه %1").arg(i + 1), console ? DeviceKind::console : DeviceKind::pc,
                     console ? consoleGroup : pcGroup);
    }
    for (int i = 0; i < kProducts; ++i)
        s.saveProduct(QStringLiteral("محصول %1").arg(i), QStringLiteral("دسته %1").arg(i % 6), 10000 + i * 500,
                      i % 2 == 0, 100, 5);

    const std::vector<Device> devices = s.devices();
    const Tariff pcT = s.tariffs()[0];
    const Tariff consoleT = s.tariffs()[1];
    // A year of history, written directly in one transaction: ten minutes
    // apart, closer when there are more than a year holds.
    const qint64 spacing = std::min<qint64>(600000, 86400000LL * 365 / kClosed);
    s.transaction([&] {
        for (int i = 0; i < kCustomers; ++i) {
            db.exec("INSERT INTO customers(name, phone, note, balance, created_at) VALUES(?, ?, ?, ?, ?)",
                    {QStringLiteral("مشتری شماره %1").arg((i * 7919) % kCustomers),
                     QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')),
                     i % 10 == 0 ? std::optional<QString>(QStringLiteral("مشتری ثابت")) : std::nullopt,
                     (i % 7 - 3) * 10000, kNow - 86400000LL * 30});
        }
        for (int i = 0; i < kClosed; ++i) {
            const qint64 start = kNow - 86400000LL * 365 + qint64(i) * spacing;
            const std::optional<qint64> customer =
                i % 4 == 0 ? std::optional<qint64>(i % kCustomers + 1) : std::nullopt;
            db.exec("INSERT INTO sessions(device_id, tariff_json, customer, customer_id, started_at, ended_at,"
                    " amount, status) VALUES(?, ?, ?, ?, ?, ?, 50000, 'closed')",
                    {devices[static_cast<std::size_t>(i % kDevices)].id, (i % 3 == 0 ? consoleT : pcT).toSnapshot(),
                     QStringLiteral("مشتری"), customer, start, start + 3600000});
            const qint64 sessionId = db.lastInsertId();
            db.exec("INSERT INTO payments(purpose, session_id, method, amount, created_at)"
                    " VALUES('session', ?, 'cash', 50000, ?)",
                    {sessionId, start + 3600000});
            // Consoles play one or two of 40 games.
            if (devices[static_cast<std::size_t>(i % kDevices)].kind == DeviceKind::console) {
                const QString first = QStringLiteral("بازی %1").arg(i % 40);
                db.exec("INSERT INTO session_games(session_id, game, from_sec, to_sec, at) VALUES(?, ?, 0, ?, ?)",
                        {sessionId, first, i % 2 ? 1800 : 3600, start});
                if (i % 2)
                    db.exec("INSERT INTO session_games(session_id, game, from_sec, to_sec, at)"
                            " VALUES(?, ?, 1800, 3600, ?)",
                            {sessionId, QStringLiteral("بازی %1").arg((i * 7) % 40), start + 1800000});
            }
        }
    });
    for (int i = 0; i < 40; i += 3)
        s.addConsoleGame(QStringLiteral("بازی %1").arg(i));
    for (int i = 0; i < kOpen; ++i) {
        const bool console = i % 3 == 0;
        StoreStartSessionFields f;
        f.now = QDateTime::fromMSecsSinceEpoch(kNow - qint64(i) * 60000);
        f.controllers = console ? 2 : 1;
        f.customer = QStringLiteral("مهمان");
        const qint64 id = s.startSession(i % 5 == 0 ? std::optional<qint64>(i + 1) : std::nullopt,
                                         devices[static_cast<std::size_t>(i)].id,
                                         i % 2 == 0 ? std::optional<qint64>(120) : std::nullopt,
                                         console ? consoleT : pcT, f);
        if (console)
            s.setSessionGame(id, QStringLiteral("بازی %1").arg(i % 40));
        if (i % 10 == 0)
            db.exec("UPDATE sessions SET status = 'paused', paused_at = ? WHERE id = ?", {kNow - 60000, id});
    }
}

// One hall for all benchmarks; BRAX_BENCH_DB keeps it in a file of one's
// choice (to inspect its plans).
inline BraxStore &hall()
{
    static QTemporaryDir dir;
    static std::unique_ptr<BraxStore> store = [] {
        const QString path = qEnvironmentVariableIsSet("BRAX_BENCH_DB")
                                 ? qEnvironmentVariable("BRAX_BENCH_DB")
                                 : dir.filePath(QStringLiteral("brax-bench.db"));
        QFile::remove(path);
        auto made = BraxStore::openFile(path);
        fillHall(*made);
        return made;
    }();
    return *store;
}

} // namespace bench
