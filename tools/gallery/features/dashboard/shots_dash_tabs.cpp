// The device dashboard's history and health tabs over the demo hall: a PC's
// week, a console's month in revenue with its games, a narrow history; a
// console without an agent, an agent never connected, a PC reporting with
// its four charts and alerts, and the same narrow.
#include "tools/gallery/gallery.h"

#include "core/agent_manager.h"
#include "core/floor_controller.h"
#include "core/session.h"
#include "core/store.h"
#include "features/dashboard/health_tab.h"
#include "features/dashboard/history_tab.h"
#include "tavrin_lan/lan_bytes.h"
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/features/dashboard/gallery_agent_link.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/kit_scroll.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// A tab in the dashboard's body: a glass panel with a scrolling area, the
// body `width` wide at most.
QScrollArea *frame(QWidget *host, QWidget *tab, int width)
{
    // The nesting from outside in is host, glass panel, scroll area, content widget, tab. Each
    // level is handed to the one around it, so the tab ends up owned by the host. The returned
    // scroll area lets a caller move the view.
    gallery::testBackdrop(host);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    auto *panel = new GlassPanel;
    panel->setRadius(28);
    panel->setStrong(true);
    panel->setPadding(QMargins(0, 0, 0, 0));
    panel->setMaximumWidth(width);
    QScrollArea *scroll = newKitScrollArea();
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(tab);
    setKitScrollContent(scroll, content);
    panel->contentLayout()->addWidget(scroll, 1);
    column->addWidget(panel, 1, Qt::AlignHCenter);
    // Equal to the maximum set above, which pins the panel to exactly `width`. An item that is
    // centred in a layout gets its size hint rather than the full space, so the maximum alone
    // would let the panel come out narrower.
    panel->setMinimumWidth(width);
    return scroll;
}

// Makes the telemetry message for step `i`, with steps 30 seconds apart by the uptime field. The
// values depend only on the arguments, so each run draws the same charts. A normal processor
// figure stays within 16 to 60; the strained one adds 35 and peaks near 95, under the cap of 100.
// Strain also raises memory to 93, leaves 6.4 of disk, and loses pings: one in four to the gateway
// at each fifth step, two in four to the internet at each fourth.
Json sample(int i, bool strained)
{
    Json t = {{"cpu", std::min(100, int(38 + 22 * std::sin(i / 4.0) + (strained ? 35 : 0)))},
              {"ram", strained ? 93 : 55 + i % 6},
              {"ramMb", 16384},
              {"diskFree", strained ? 6.4 : 212.3},
              {"diskTotal", 476.9},
              {"up", 26700 + i * 30},
              {"app", "cs2.exe"},
              {"rx", 3200000 + int(1800000 * std::sin(i / 6.0))},
              {"tx", 420000 + (i % 9) * 30000},
              {"braxMs", 2 + i % 3},
              {"gw", {{"sent", 4}, {"lost", strained && i % 5 == 0 ? 1 : 0}, {"ms", 1 + i % 2}}},
              {"net", {{"sent", 4}, {"lost", strained && i % 4 == 0 ? 2 : 0}, {"ms", 38 + (i * 7) % 25}}}};
    // The key is removed, not set to zero, since zero would be drawn as a real reading. In a run
    // of 60 this hits steps 7, 20, 33, 46 and 59, so the newest sample is one without a processor
    // figure.
    if (i % 13 == 7)
        t.erase("cpu"); // a sample without a CPU figure: a gap
    if (i >= 20 && i < 24)
        t.erase("net"); // no internet pings for two minutes: a gap
    return t;
}

// Prepares the hall's data first and creates the tab after it, so the tab finds the games already
// in the store. The name must match a device of the demo hall, or the id is 0 and the tab has no
// device to show.
void history(QWidget *host, const char *device, int days, bool revenue, int width, bool scrolled)
{
    auto *hall = new gallery::DemoHall(gallery::DemoHall::Fill::hall, host);
    const qint64 id = gallery::deviceNamed(hall, QString::fromUtf8(device));
    // A console's sessions name their games.
    const std::vector<SessionRow> rows = hall->store().closedSessions(id, 40);
    // Cycles through three cases by index: 0 gets two games, 1 gets GTA V, 2 gets EA FC 25, and 3
    // starts over with two. The loop runs for whichever device was asked for.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList games = i % 3 == 0 ? QStringList{QStringLiteral("EA FC 25"), QStringLiteral("Mortal Kombat 1")}
                                             : QStringList{i % 3 == 1 ? QStringLiteral("GTA V") : QStringLiteral("EA FC 25")};
        for (const QString &g : games)
            hall->store().db().exec("INSERT INTO session_games(session_id, game, from_sec, to_sec, at) VALUES(?,?,0,60,0)",
                                    {rows[i].id, g});
    }
    auto *tab = new HistoryTab(hall->floor(), id);
    tab->setPeriod(days);
    tab->setRevenue(revenue);
    QScrollArea *scroll = frame(host, tab, width);
    // The content has not been laid out yet, so the bar has no useful maximum to jump to.
    // Following each range change keeps the view at the bottom as the layout settles, and passing
    // `scroll` as context ends the connection with it.
    if (scrolled)
        QObject::connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll,
                         [scroll](int, int max) { scroll->verticalScrollBar()->setValue(max); });
}

// Each state adds to the one before: no agent row, a row that never connected, a connected agent
// with samples, and the same with samples under strain.
enum class Agent { none, neverSeen, live, strained };

void health(QWidget *host, const char *device, Agent agent, int width)
{
    auto *hall = new gallery::DemoHall(gallery::DemoHall::Fill::hall, host);
    const qint64 id = gallery::deviceNamed(hall, QString::fromUtf8(device));
    // Created even when there is no agent, because the tab is always given a manager; what changes
    // is whether that manager knows an agent for the device.
    auto *run = new gallery::AgentLink(hall, host);
    if (agent != Agent::none) {
        const QString agentId = QStringLiteral("ag_0000000000a1");
        // The row binds the agent to the device and comes before presence and telemetry, which
        // refer to it by the same id.
        hall->store().db().exec(
            "INSERT INTO agents(id, name, machine_id, secret, device_id, created_at) VALUES(?,?,?,?,?,?)",
            {agentId, QStringLiteral("GAMING-PC-05"), QStringLiteral("7C3F9A21-04D8-4E6B-9F1A-52C0D8E3B7AA"),
             randomHex(32), id, qint64(0)});
        if (agent == Agent::live || agent == Agent::strained) {
            run->manager->onPresence(agentId, true, {{"version", "2.4.1"}});
            // Sixty samples at 30 seconds each fill half an hour of the charts.
            for (int i = 0; i < 60; ++i)
                run->manager->onTelemetry(agentId, sample(i, agent == Agent::strained));
        }
    }
    auto *tab = new HealthTab(hall->floor(), id, run->manager.get());
    frame(host, tab, width);
}

// The lambda runs long after this function has returned, so it captures by value. For `device`
// that copies only the pointer, which holds because the callers pass string literals. Names are
// plain Latin, while device names may be Persian and are decoded as UTF-8 later. The empty braces
// stand for no action, followed by a 150 ms wait.
gallery::Shot historyShot(const char *name, const char *device, int days, bool revenue, int width,
                          bool scrolled = false)
{
    return {QString::fromLatin1(name), QSize(1280, 800),
            [=](QWidget *host) { history(host, device, days, revenue, width, scrolled); }, {}, 150};
}

gallery::Shot healthShot(const char *name, const char *device, Agent agent, int width)
{
    return {QString::fromLatin1(name), QSize(1280, 800), [=](QWidget *host) { health(host, device, agent, width); },
            {}, 150};
}

// The narrow entries repeat a case at 560 instead of 1000 inside a window of the same size, so
// only the panel's width changes.
const gallery::Register shots{
    historyShot("dashboard-history-pc", "PC 1", 7, false, 1000),
    historyShot("dashboard-history-console-month", "PS5 شماره ۱", 30, true, 1000),
    historyShot("dashboard-history-console-sessions", "PS5 شماره ۱", 30, false, 1000, true),
    historyShot("dashboard-history-narrow", "PC 2", 14, false, 560),
    healthShot("dashboard-health-console", "PS5 شماره ۲", Agent::none, 1000),
    healthShot("dashboard-health-never-seen", "PC 3", Agent::neverSeen, 1000),
    healthShot("dashboard-health-live", "PC 5", Agent::live, 1000),
    healthShot("dashboard-health-strained", "PC 5", Agent::strained, 1000),
    healthShot("dashboard-health-narrow", "PC 5", Agent::live, 560),
};

} // namespace
