#pragma once

// A demo gamenet's live link for pictures and benchmarks: a hall database in
// a temporary folder with a few groups and devices, the cloud stand-in on
// loopback, a signed-in session and the LiveSync over them (its own timers
// held off). The state is reached through the real calls.

#include "base/clock.h"
#include "core/api_client.h"
#include "core/floor_controller.h"
#include "core/live_sync.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/store.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class LiveScene
{
public:
    static inline const QString gamenetId = QString::fromLatin1(CloudStandin::demoGamenetId);
    static inline const QString gamenetName = QStringLiteral("گیمنت نمایشی");

    LiveScene()
    {
        store = BraxStore::openFile(dir.filePath(QStringLiteral("hall.db")));
        const qint64 rate = store->saveTariff(QStringLiteral("ساعتی"), TariffMode::hourly, 80000, 15);
        const qint64 pcs = store->saveGroup(QStringLiteral("کامپیوتر VIP"), DeviceKind::pc, rate, 0);
        const qint64 consoles = store->saveGroup(QStringLiteral("PS5"), DeviceKind::console, rate, 1);
        for (int i = 1; i <= 6; ++i)
            store->saveDevice(QStringLiteral("PC ") + QString::number(i), DeviceKind::pc, pcs);
        for (int i = 1; i <= 3; ++i)
            store->saveDevice(QStringLiteral("PS ") + QString::number(i), DeviceKind::console, consoles);
        floor = std::make_unique<FloorController>(*store);
        standin.listen();
        standin.seedDemo();
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
        session = std::make_unique<Session>(*prefs, *api, tokens);
        const TokenPair pair{standin.issueAccessToken(QStringLiteral("demo"), standin.nowSeconds() + 86400),
                             standin.issueRefreshToken(QStringLiteral("demo"))};
        // Flags outlive a wait that gives up: the answer may come later.
        auto signedIn = std::make_shared<bool>(false);
        session->setTokens(pair, false, nullptr, [signedIn] { *signedIn = true; });
        wait([signedIn] { return *signedIn; });
        const int off = 24 * 3600 * 1000;
        live = std::make_unique<LiveSync>(*api, *floor, gamenetId, QStringLiteral("00000000000000000000000000000000"),
                                          *prefs, *session, nullptr, LiveSyncTimings{off, off, off, off, off});
    }

    ~LiveScene()
    {
        live->dispose();
        live.reset();
        floor->dispose();
    }

    // One publication that succeeds: the link shows as live.
    void publish()
    {
        auto done = std::make_shared<bool>(false);
        live->sendLive([done] { *done = true; });
        wait([done] { return *done; });
    }

    // One poll of these bookings.
    void poll(const nlohmann::json &bookings)
    {
        standin.setBookings(gamenetId, bookings);
        auto done = std::make_shared<bool>(false);
        live->refreshBookings([done] { *done = true; });
        wait([done] { return *done; });
    }

    // count bookings around now: the second runs now, every third awaits its
    // deposit, every fourth is a console.
    static nlohmann::json bookings(int count)
    {
        static const char *users[] = {"نیما رضایی", "سارا محمدی", "علی کریمی", "مهسا احمدی", "رضا حسینی"};
        const QDateTime now = Clock::now();
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            const QDateTime start = i == 1 ? now.addSecs(-10 * 60) : now.addSecs((i + 1) * 11 * 60);
            const bool console = i % 4 == 3;
            list.push_back({{"id", "b" + std::to_string(i)},
                            {"group", console ? "PS5" : "کامپیوتر VIP"},
                            {"type", console ? "CONSOLE" : "PC"},
                            {"seats", 1 + i % 3},
                            {"startsAt", start.toUTC().toString(Qt::ISODate).toStdString()},
                            {"endsAt", start.addSecs(90 * 60).toUTC().toString(Qt::ISODate).toStdString()},
                            {"user", users[i % 5]},
                            {"status", i % 3 == 2 ? "PENDING" : "CONFIRMED"}});
        }
        return list;
    }

    static bool wait(const std::function<bool()> &done, int ms = 15000)
    {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        limit.start(ms);
        while (!done() && limit.isActive())
            loop.processEvents(QEventLoop::WaitForMoreEvents, 20);
        return done();
    }

    QTemporaryDir dir;
    std::unique_ptr<BraxStore> store;
    std::unique_ptr<FloorController> floor;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ApiClient> api;
    MemoryTokenStore tokens;
    std::unique_ptr<Session> session;
    std::unique_ptr<LiveSync> live;
};
