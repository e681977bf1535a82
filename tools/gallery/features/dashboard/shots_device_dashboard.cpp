// The device dashboard in its frame over the demo hall: each tab of a PC
// whose agent reports and of a console, the narrow layout, the note of a
// device that left the hall and the picker of the session move.
#include "tools/gallery/gallery.h"

#include "core/agent_manager.h"
#include "core/floor_controller.h"
#include "core/session.h"
#include "core/store.h"
#include "features/dashboard/control_tab.h"
#include "features/dashboard/dashboard_dialog.h"
#include "features/dashboard/device_dashboard.h"
#include "features/dashboard/device_dashboard_state.h"
#include "tavrin_lan/lan_bytes.h"
#include "tools/gallery/demo_hall.h"
#include "tools/gallery/features/dashboard/gallery_agent_link.h"

#include <QApplication>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// The demo hall's agent link with one agent bound to a PC and reporting.
class ReportingLink : public gallery::AgentLink
{
public:
    using gallery::AgentLink::AgentLink;

    // Binds an agent to the device and plays its life in order: the row, then presence, then 40
    // samples, then entries for the event log. The manager was already started by the base
    // constructor, so this can be called right after construction, but only once per store, as the
    // agent's id is fixed.
    void reporting(BraxStore &store, qint64 deviceId)
    {
        const QString agentId = QStringLiteral("ag_0000000000b1");
        store.db().exec("INSERT INTO agents(id, name, machine_id, secret, device_id, created_at) VALUES(?,?,?,?,?,?)",
                        {agentId, QStringLiteral("GAMING-PC-01"), QStringLiteral("5B2E-77"), randomHex(32), deviceId,
                         qint64(0)});
        manager->onPresence(agentId, true, {{"version", "2.4.1"}});
        for (int i = 0; i < 40; ++i) {
            // The processor figure swings between about 28 and 68 and the uptime grows by 30 per
            // step; the rest stays constant, so the last sample shows the same memory, disk and
            // game as the first.
            Json t = {{"cpu", int(48 + 20 * std::sin(i / 4.0))},
                      {"ram", 61},
                      {"ramMb", 16384},
                      {"diskFree", 182.5},
                      {"diskTotal", 476.9},
                      {"up", 9000 + i * 30},
                      {"app", "cs2.exe"},
                      {"rx", 5200000},
                      {"tx", 420000},
                      {"braxMs", 2},
                      {"steam",
                       {{"upd", 2},
                        {"list",
                         Json::array({{{"id", 730}, {"n", "Counter-Strike 2"}, {"s", "u"}, {"p", 64}},
                                      {{"id", 570}, {"n", "Dota 2"}, {"s", "q"}, {"p", 0}}})}}}};
            manager->onTelemetry(agentId, t);
        }
        // Three kinds of entry for the agent's log: one without a detail and two with one.
        store.logAgentEvent(agentId, QStringLiteral("paired"));
        store.logAgentEvent(agentId, QStringLiteral("command"), QStringLiteral("restart"));
        store.logAgentEvent(agentId, QStringLiteral("login"), QStringLiteral("09121234567"));
    }
};

// Searches the host's whole tree, since the dialog is not returned by the call that opens it.
// Gives null while no dialog is open.
DashboardDialog *dialogOf(QWidget *host)
{
    return host->findChild<DashboardDialog *>();
}

// Fills the store, reloads the floor, opens the dashboard and only then switches the tab, as the
// tab belongs to the state of an open dialog. If the name matches no device, no dialog opens and
// the last step is skipped.
void open(QWidget *host, const char *device, DashTab tab)
{
    gallery::testBackdrop(host);
    auto *hall = new gallery::DemoHall(gallery::DemoHall::Fill::hall, host);
    BraxStore &store = hall->store();
    const qint64 id = gallery::deviceNamed(hall, QString::fromUtf8(device));
    auto *link = new ReportingLink(hall, host);
    // The name's prefix decides who gets an agent. A console still gets a link, so its dashboard
    // has a manager, but one without an agent for it.
    if (QString::fromUtf8(device).startsWith(QStringLiteral("PC")))
        link->reporting(store, id);
    // A console's catalogue and the games of its running session.
    for (const char *g : {"EA FC 25", "GTA V", "Mortal Kombat 1", "Tekken 8"})
        store.addConsoleGame(QString::fromUtf8(g));
    // The game is set only for a running session whose tariff has controller rates; an idle
    // device, or one on another kind of tariff, is left as it is.
    if (const std::optional<SessionRow> s = store.openSessionOfDevice(id); s && s->tariff.hasControllerRates())
        store.setSessionGame(s->id, QStringLiteral("EA FC 25"));
    // The changes above went straight to the store, so the floor has to read them again before its
    // devices are handed to the dashboard.
    hall->floor().reload();
    for (const Device &d : hall->floor().devices())
        if (d.id == id)
            showDeviceDashboard(host, hall->floor(), d, link->manager.get());
    if (DashboardDialog *dialog = dialogOf(host))
        dialog->dashboard()->state().setTab(tab);
}

// Captures by value because the build runs later; `device` is copied as a pointer and must be a
// string literal or live as long.
gallery::Shot tabShot(const char *name, const char *device, DashTab tab, QSize size = QSize(1280, 800))
{
    return {QString::fromLatin1(name), size, [=](QWidget *host) { open(host, device, tab); }, {}, 300};
}

const gallery::Register shots{
    tabShot("dashboard-frame-pc-overview", "PC 1", DashTab::overview),
    tabShot("dashboard-frame-pc-session", "PC 1", DashTab::session),
    tabShot("dashboard-frame-pc-health", "PC 1", DashTab::health),
    tabShot("dashboard-frame-pc-history", "PC 1", DashTab::history),
    tabShot("dashboard-frame-pc-control", "PC 1", DashTab::control),
    tabShot("dashboard-frame-pc-settings", "PC 1", DashTab::settings),
    tabShot("dashboard-frame-console-overview", "PS5 شماره ۱", DashTab::overview),
    tabShot("dashboard-frame-console-session", "PS5 شماره ۱", DashTab::session),
    tabShot("dashboard-frame-console-games", "PS5 شماره ۱", DashTab::games),
    tabShot("dashboard-frame-console-health", "PS5 شماره ۱", DashTab::health),
    tabShot("dashboard-frame-console-history", "PS5 شماره ۱", DashTab::history),
    tabShot("dashboard-frame-console-control", "PS5 شماره ۱", DashTab::control),
    tabShot("dashboard-frame-console-settings", "PS5 شماره ۱", DashTab::settings),
    tabShot("dashboard-frame-narrow", "PC 1", DashTab::overview, QSize(800, 800)),
    tabShot("dashboard-frame-repair", "PC 8", DashTab::overview),
    {QStringLiteral("dashboard-frame-gone"), QSize(1280, 800),
     [](QWidget *host) {
         gallery::testBackdrop(host);
         auto *hall = new gallery::DemoHall(gallery::DemoHall::Fill::hall, host);
         // A device that was never added to the hall: its id matches none there, so the dashboard
         // is opened for something the floor can't find. No link is built, and the manager is
         // null.
         Device gone;
         gone.id = 999999;
         showDeviceDashboard(host, hall->floor(), gone, nullptr);
     },
     {}, 300},
    {QStringLiteral("dashboard-frame-move-picker"), QSize(1280, 800),
     [](QWidget *host) { open(host, "PC 1", DashTab::control); },
     [](QWidget *host) {
         // Pending events run first, so that work queued by opening the dialog and switching its
         // tab is done before the control tab is searched for.
         QApplication::processEvents();
         if (auto *tab = host->findChild<ControlTab *>()) {
             // The device and its session are looked up afresh from the dashboard's state, and
             // either can be missing. The picker is opened only when both exist, because moving
             // needs a session id; otherwise the shot shows the plain control tab.
             const Device *d = dialogOf(host)->dashboard()->state().findDevice();
             if (const SessionRow *s = d ? dialogOf(host)->dashboard()->state().floor().sessionOf(d->id) : nullptr)
                 tab->moveSession(s->id);
         }
     },
     400},
};

} // namespace
