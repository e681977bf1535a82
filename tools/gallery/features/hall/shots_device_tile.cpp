// Device tiles in every state, on the glass of the flat map.
#include "tools/gallery/gallery.h"

#include "features/hall/device_tile.h"
#include "ui/brand/art_backdrop.h"
#include "ui/glass/glass_panel.h"

#include <QGridLayout>
#include <QTimeZone>
#include <QWidget>

namespace {

// A fixed moment in place of the real clock, so that the times on the tiles come out the same in
// each run of the gallery.
const QDateTime now(QDate(2026, 12, 17), QTime(20, 0), QTimeZone("Asia/Tehran"));

// The tariff of every demo session: 60000 an hour, which is 1000 a minute.
Tariff hourly()
{
    Tariff t;
    t.id = 1;
    t.name = QStringLiteral("ساعتی");
    t.mode = TariffMode::hourly;
    t.ratePerHour = 60000;
    t.roundMinutes = 1;
    return t;
}

// Builds a session that has been played for playedSec seconds at the fixed moment. The limit is in
// minutes, and none means open-ended.
SessionRow session(qint64 playedSec, std::optional<qint64> limitMin, bool paused = false, qint64 items = 0)
{
    SessionRow s;
    s.id = 1;
    s.deviceId = 1;
    s.tariff = hourly();
    s.startedAt = now.addSecs(-playedSec);
    s.limitMinutes = limitMin;
    s.itemsTotal = items;
    if (paused) {
        s.status = SessionStatus::paused;
        s.pausedAt = now.addSecs(-600);
        // Moves the start back by the length of the pause, so the time played stays as asked. For
        // 2400 seconds the session starts 3000 before now and pauses 600 before now, which leaves
        // 2400 in play.
        s.startedAt = now.addSecs(-playedSec - 600);
    }
    return s;
}

// What one tile shows. Fields left out of an entry keep their defaults: no session, no agent, no
// note and no alert. Designated initialisers must follow the order of declaration.
struct Spec
{
    QString name;
    DeviceKind kind;
    bool maintenance = false;
    QString note{};
    std::optional<SessionRow> session{};
    bool agent = false;
    QString alert{};
};

// Nine entries fill the grid of three by three. The limited sessions differ in what is left: 1800
// seconds of 90 minutes leave an hour, 3400 of 60 minutes leave 200 seconds, and 3900 of 60
// minutes are 300 seconds over.
std::vector<Spec> specs()
{
    return {
        {.name = QStringLiteral("کامپیوتر ۱"), .kind = DeviceKind::pc},
        {.name = QStringLiteral("کامپیوتر VIP ۲"), .kind = DeviceKind::pc, .agent = true,
         .alert = QStringLiteral("دمای پردازنده ۹۲ درجه")},
        {.name = QStringLiteral("PS5 شماره ۳"), .kind = DeviceKind::console,
         .session = session(3725, std::nullopt, false, 45000), .agent = true},
        {.name = QStringLiteral("کامپیوتر ۴"), .kind = DeviceKind::pc, .session = session(1800, 90), .agent = true},
        {.name = QStringLiteral("Xbox سالن پشتی"), .kind = DeviceKind::console,
         .session = session(2400, std::nullopt, true)},
        {.name = QStringLiteral("کامپیوتر ۶"), .kind = DeviceKind::pc, .session = session(3400, 60), .agent = true},
        {.name = QStringLiteral("شبیه ساز رانندگی"), .kind = DeviceKind::other,
         .session = session(3900, 60, false, 120000)},
        {.name = QStringLiteral("کامپیوتر ۸"), .kind = DeviceKind::pc, .maintenance = true},
        {.name = QStringLiteral("کامپیوتر گیمینگ با نام خیلی بلند ۹"), .kind = DeviceKind::pc, .maintenance = true,
         .note = QStringLiteral("کارت گرافیک عوض شود و کابل برق هم بررسی شود")},
    };
}

void tiles(QWidget *host, QSize tileSize)
{
    auto *art = new ArtBackdrop(0.8, host);
    art->setGeometry(host->rect());
    auto *panel = new GlassPanel(art);
    panel->setRadius(26);
    panel->setPadding(QMargins(26, 26, 26, 26));
    // The inset of 16 and the panel's padding of 26 make the 42 on each side that the shot sizes
    // below count with.
    panel->setGeometry(host->rect().adjusted(16, 16, -16, -16));
    auto *grid = new QGridLayout;
    grid->setSpacing(26);
    panel->contentLayout()->addLayout(grid);
    int i = 0;
    for (const Spec &spec : specs()) {
        Device d;
        d.id = i + 1;
        d.name = spec.name;
        d.kind = spec.kind;
        d.maintenance = spec.maintenance;
        if (!spec.note.isEmpty())
            d.note = spec.note;
        auto *tile = new DeviceTile(panel);
        tile->setFixedSize(tileSize);
        tile->setDevice(d);
        tile->setSession(spec.session);
        tile->setNow(now);
        tile->setAgentConnected(spec.agent);
        tile->setHealthAlert(spec.alert);
        // Fills row by row: index 5 goes to row 1, column 2.
        grid->addWidget(tile, i / 3, i % 3);
        ++i;
    }
}

// Each size is three tiles, two gaps of 26 and two edges of 42, so the grid fits exactly: 468 + 52
// + 84 = 604 wide and 336 + 52 + 84 = 472 high for the first shot. A change to the spacing or
// padding in tiles must be made here too.
gallery::Register shots{
    {.name = QStringLiteral("device-tile-states"),
     .size = {3 * 156 + 2 * 26 + 2 * 42, 3 * 112 + 2 * 26 + 2 * 42},
     .build = [](QWidget *host) { tiles(host, QSize(156, 112)); }},
    {.name = QStringLiteral("device-tile-narrow"),
     .size = {3 * 104 + 2 * 26 + 2 * 42, 3 * 104 + 2 * 26 + 2 * 42},
     .build = [](QWidget *host) { tiles(host, QSize(104, 104)); }},
};

} // namespace
