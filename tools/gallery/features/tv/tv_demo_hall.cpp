#include "tools/gallery/features/tv/tv_demo_hall.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "core/tv_notice.h"
#include "features/tv/tv_settings.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/gallery.h"

namespace gallery {

void TvDemoHall::serveFeed()
{
    static CloudStandin *standin = [] {
        auto *s = new CloudStandin();
        s->listen();
        s->setFeed(CloudStandin::demoFeedContent(), CloudStandin::demoFeedStories(),
                   CloudStandin::demoFeedBanners());
        qputenv("BRAX_API_BASE_URL", s->baseUrl().toUtf8());
        atEnd([s] { delete s; });
        return s;
    }();
    Q_UNUSED(standin);
}

TvDemoHall::TvDemoHall(const Fill &fill, QObject *parent) : QObject(parent)
{
    serveFeed();
    const QDateTime now = DemoHall::now();
    // The instant is captured by value, so the source remains valid after this hall is gone. From
    // here on Clock's source gives the same moment however long rendering takes.
    Clock::setSource([ms = now.toMSecsSinceEpoch()] { return ms; });
    m_store = BraxStore::openFile(m_dir.filePath(QStringLiteral("brax-tv.db")));
    BraxStore &s = *m_store;
    s.resizeHall(26, 16);
    // Furniture that does not fit is left out: the picture needs no more.
    const auto add = [&s](qint64 x, qint64 y, ItemKind kind, const FloorItemOptions &o = {}) {
        try {
            s.addFloorItem(x, y, kind, o);
        } catch (const std::exception &e) {
            qWarning("gallery: a TV hall item was left out: %s", e.what());
        }
    };
    try {
        s.addRoom(0, 0, 26, 16);
    } catch (const std::exception &e) {
        qWarning("gallery: the TV hall's room was left out: %s", e.what());
    }
    FloorItemOptions zone;
    zone.w = 9;
    zone.d = 5;
    zone.color = 3;
    zone.label = QStringLiteral("کنسول");
    add(15, 9, ItemKind::zone, zone);
    add(12, 13, ItemKind::cashier);
    add(2, 13, ItemKind::sofa);
    add(23, 2, ItemKind::plant);

    StoreTariffFields pads;
    pads.controllerRates = {{2, 90000}, {3, 110000}};
    const qint64 tariff = s.saveTariff(QStringLiteral("ساعتی"), TariffMode::hourly, 60000, 15, pads);
    Q_UNUSED(tariff);
    std::vector<qint64> ids;
    for (int i = 0; i < fill.pcs; ++i) {
        const qint64 id = s.saveDevice(QStringLiteral("PC ") + QString::number(i + 1), DeviceKind::pc, std::nullopt);
        // PCs stand six to a row, 3 cells apart, with rows 4 apart, and each fourth is a VIP
        // model. For i = 7 that gives x = 2 + 1 * 3 = 5, y = 2 + 1 * 4 = 6 and pcVip.
        s.placeDevice(id, 2 + (i % 6) * 3, 2 + (i / 6) * 4, i % 4 == 3 ? DeviceModel::pcVip : DeviceModel::pc, 0);
        ids.push_back(id);
    }
    for (int i = 0; i < fill.consoles; ++i) {
        const qint64 id =
            s.saveDevice(QStringLiteral("PS5 ") + QString::number(i + 1), DeviceKind::console, std::nullopt);
        // The consoles share one row at x 16, 19 and 22. The column repeats after three, so a
        // fourth would get the first one's cell.
        s.placeDevice(id, 16 + (i % 3) * 3, 10, i == 2 ? DeviceModel::xbox : DeviceModel::ps5, 0);
        ids.push_back(id);
    }
    // PC 8 is under repair.
    if (fill.pcs > 7)
        s.setMaintenance(ids[7], true);
    // The tariff saved above keeps this list from being empty, which front() requires.
    const Tariff t = s.tariffs().front();
    const char *games[] = {"Valorant", "Counter-Strike 2", "Dota 2", "Fortnite", "League of Legends"};
    // i walks the devices and started counts the sessions, so skipping PC 8 does not use up one of
    // fill.busy. When more are asked for than there are devices, the loop ends with the list.
    for (int i = 0, started = 0; started < fill.busy && i < int(ids.size()); ++i) {
        if (fill.pcs > 7 && i == 7)
            continue;
        ++started;
        StoreStartSessionFields f;
        // The starts are spread out: device 0 began 300 s ago, device 1 1800 s and device 2 3300
        // s.
        f.now = now.addSecs(-(300 + i * 1500));
        f.controllers = i % 3 + 1;
        const bool limited = i % 3 == 1;
        const qint64 session = s.startSession(std::nullopt, ids[size_t(i)], limited ? std::optional<qint64>(40) : std::nullopt, t, f);
        if (i == 2)
            s.pauseSession(session);
        // ids holds the PCs first, so an index below fill.pcs is a PC and gets a live app; the
        // rest are consoles and get a session game.
        if (size_t(i) < size_t(fill.pcs))
            s.setLiveApp(ids[size_t(i)], QString::fromLatin1(games[i % 5]), now);
        else
            s.setSessionGame(session, QStringLiteral("EA FC 25"));
    }

    std::vector<TvNotice> notices;
    const char *titles[] = {"تخفیف شبانه", "مسابقه جمعه", "ساعت کاری", "اینترنت پرسرعت", "بوفه"};
    const char *texts[] = {"از ساعت ۲۲ به بعد هر ساعت بازی نیم بها", "ثبت نام مسابقه فیفا تا پنجشنبه",
                           "هر روز از ۱۰ صبح تا ۲ بامداد", "", "چای و قهوه رایگان برای اعضا"};
    for (int i = 0; i < fill.notices; ++i) {
        TvNotice n;
        n.id = QStringLiteral("n%1").arg(i + 1);
        n.title = QString::fromUtf8(titles[i % 5]);
        n.text = QString::fromUtf8(texts[i % 5]);
        n.color = i % 6;
        n.pinned = i == 1;
        notices.push_back(n);
    }
    s.saveTvNotices(notices);
    TvSettings settings;
    settings.message = fill.message;
    TvSettings::save(settings, s);
    m_floor = std::make_unique<FloorController>(s);
}

// The controller holds a reference to the store, so it is disposed of and destroyed before the
// store closes. m_dir is declared first and thus destroyed last, which removes the folder after
// the database is done with.
TvDemoHall::~TvDemoHall()
{
    m_floor->dispose();
    m_floor.reset();
    m_store->close();
}

} // namespace gallery
