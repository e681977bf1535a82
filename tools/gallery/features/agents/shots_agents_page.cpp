// The agents page in the shell over a running program: PCs online and off
// with health, alerts and updates in every stage, the settlement account
// busy and offline, the cards, the hot key's error, the launcher editor, and
// the page of a hall without agents; every stage of the update bar.
#include "tools/gallery/gallery.h"

#include "base/clock.h"
#include "core/agent_manager.h"
#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/floor_controller.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/store.h"
#include "core/xdg_autostart.h"
#include "features/agents/account_card.h"
#include "features/agents/admin_panel.h"
#include "features/agents/agents_page.h"
#include "features/agents/local_card.h"
#include "features/common/section_title.h"
#include "features/agents/apps_card.h"
#include "features/agents/hotkey_card.h"
#include "features/agents/hotkey_recorder.h"
#include "features/agents/steam_cdn.h"
#include "features/agents/update_bar.h"
#include "features/common/dialogs.h"
#include "features/shell/brax_shell.h"
#include "features/shell/page_stack.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/glass/glass_panel.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// 2026-03-10 21:30 in Tehran.
constexpr qint64 kNow = 1773165600000;

enum class Look { full, empty, accountBusy, accountOffline };

// A signed-in run whose agent link listens on free loopback ports, with the
// cloud stand-in in process; it lives as long as the host.
class AgentsRun : public QObject
{
public:
    explicit AgentsRun(QObject *parent) : QObject(parent) {}
    ~AgentsRun() override
    {
        app.reset();
        qunsetenv(SteamCdn::envVar);
    }

    // Declaration order is lifetime order: the folder outlives the preferences file kept in it,
    // and the app, which is built on a reference to prefs, is declared last.
    QTemporaryDir home;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<BraxApp> app;
};

// Rows run from newest to oldest, six days apart, the first six days before kNow. With n = 8 the
// amounts fall from 1250000 to 620000 on a date 48 days back. Amounts stay positive up to n = 14.
Json settlements(int n)
{
    Json out = Json::array();
    for (int i = 0; i < n; ++i) {
        Json s = {{"netToman", 1250000 - i * 90000},
                  {"createdAt", QDateTime::fromMSecsSinceEpoch(kNow - qint64(i + 1) * 6 * 86400000LL)
                                    .toUTC()
                                    .toString(Qt::ISODate)
                                    .toStdString()}};
        // Each third row goes without a reference, so the list shows both forms: rows 0 and 1 get
        // TRX-884120 and TRX-884137, row 2 gets none.
        if (i % 3 != 2)
            s["reference"] = "TRX-" + std::to_string(884120 + i * 17);
        out.push_back(s);
    }
    return out;
}

// One telemetry message as JSON. The seed spreads the figures so that PCs differ: seed 0 gives 18
// for cpu and 12000 seconds (3 h 20 min) for up, seed 3 gives 45 and 22800. Strain replaces cpu,
// ram and diskFree with fixed bad values and loses 2 of 10 gateway pings.
Json telemetry(int seed, bool strained, bool steam)
{
    Json t = {{"cpu", strained ? 91 : 18 + seed * 9},
              {"ram", strained ? 94 : 41 + seed * 3},
              {"ramMb", 16384},
              {"diskFree", strained ? 6.5 : 180.0 + seed * 20},
              {"diskTotal", 476.0},
              {"up", 3600 * (3 + seed) + 1200},
              {"rx", 2400000 + seed * 900000},
              {"tx", 310000},
              {"braxMs", 2 + seed},
              {"gw", {{"sent", 10}, {"lost", strained ? 2 : 0}, {"ms", 1 + seed}}},
              {"net", {{"sent", 10}, {"lost", 0}, {"ms", 38 + seed * 4}}}};
    // An odd seed leaves the key out altogether, which gives PCs with no app reported beside those
    // with one.
    if (seed % 2 == 0)
        t["app"] = seed == 0 ? "cs2.exe" : "FC 25";
    // The brace depth matters: nlohmann makes an object of a list only if each element is a pair
    // that starts with a string. The two entries therefore become objects, and the list around
    // them an array.
    if (steam)
        t["steam"] = {{"upd", 4},
                      {"list",
                       {{{"id", 730}, {"n", "Counter-Strike 2"}, {"s", "u"}, {"p", 63}, {"b", 3221225472LL}},
                        {{"id", 570}, {"n", "Dota 2"}, {"s", "q"}, {"p", 0}}}}};
    return t;
}

// Returns null when the gamenet did not open within the wait. The host must already have its final
// size, since the frame and the shell copy its rectangle once and no layout follows later changes.
AgentManager *agentsIn(QWidget *host, Look look)
{
    Clock::setSource([] { return kNow; });
    // The frame is added to the host before the run. Qt deletes children in the order they were
    // added, so the shell inside the frame goes before the app it refers to.
    auto *frame = new QWidget(host);
    frame->setGeometry(host->rect());
    auto *run = new AgentsRun(host);
    run->standin.listen();
    CloudStandin::Account account;
    account.id = QStringLiteral("owner");
    account.email = QStringLiteral("owner@example.ir");
    account.password = QStringLiteral("secret");
    account.displayName = QStringLiteral("مهدی کاظمی");
    run->standin.addAccount(account);
    run->standin.addGamenet(account.id, {{"id", "g1"}, {"name", "گیم‌نت آرنا"}, {"status", "APPROVED"}});
    run->standin.setAccounting(QStringLiteral("g1"), {{"walletGrossToman", 18450000},
                                                      {"commissionToman", 1845000},
                                                      {"cashToman", 3200000},
                                                      {"settledToman", 12000000},
                                                      {"outstandingToman", 4605000},
                                                      {"commissionPercent", 10},
                                                      {"settlements", settlements(8)}});
    // The delay of 60 seconds far outlasts the shot's settle time, so the request is still pending
    // when the picture is taken. Both accounting variants are set before the boot, so that even
    // the first request meets them.
    if (look == Look::accountBusy)
        run->standin.http().setDelay("GET", QStringLiteral("/brax/accounting"), 60000);
    if (look == Look::accountOffline)
        run->standin.http().script("GET", QStringLiteral("/brax/accounting"),
                                   HttpResponse::html(500, "<html><body>Bad gateway</body></html>"), -1);
    qputenv("APPDATA", run->home.filePath(QStringLiteral("appdata")).toUtf8());
    qputenv("XDG_CONFIG_HOME", run->home.filePath(QStringLiteral("config")).toUtf8());
    qputenv(Endpoints::apiEnvVar, run->standin.baseUrl().toUtf8());
    qputenv(SteamCdn::envVar, run->standin.baseUrl().toUtf8());
    run->prefs = Preferences::openFile(run->home.filePath(QStringLiteral("prefs.ini")));
    run->prefs->setString(QStringLiteral("brax.gamenetId"), QStringLiteral("g1"));
    BraxApp::Platform platform;
    platform.tokenStore = std::make_unique<MemoryTokenStore>(run->standin.issueRefreshToken(account.id));
    platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
    // Port 0 asks the system for a free port, which avoids a clash with another program on a fixed
    // one.
    platform.agentPort = 0;
    platform.discoveryPort = 0;
    run->app = std::make_unique<BraxApp>(*run->prefs, std::move(platform));
    // The flag outlives a wait that gives up: the answer may come later.
    auto done = std::make_shared<bool>(false);
    // The callback's argument is ignored: it marks only that the boot has answered. Whether it
    // succeeded is judged below by agents() being non-null.
    run->app->boot(run, [done](bool) { *done = true; });
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop below pumps events until the boot answers or this single-shot timer stops being
    // active after 10 seconds, so a boot that never answers cannot hang the gallery.
    limit.start(10000);
    while (!*done && limit.isActive())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    AgentManager *m = run->app->agents();
    // No shell is built in this case, so scrollTo finds no page under the host and returns.
    if (!m) {
        std::fprintf(stderr, "gallery: the agents' run did not open its gamenet\n");
        return nullptr;
    }
    // The busy and offline account looks are seeded too; they differ from the full one only in the
    // accounting answer.
    if (look != Look::empty) {
        BraxStore &store = *run->app->store();
        quickSetupHall(store, 8, 60000, 2, 90000);
        // The setup wrote straight to the store, so the controller has to read it again before the
        // page shows the devices.
        run->app->floor()->reload();
        // The binding below indexes devices 0 to 4, so the setup must leave at least five.
        const std::vector<Device> devices = store.devices();
        const char *names[] = {"PC-VIP-01", "PC-02", "PC-03", "PC-04", "رایانهٔ کنار پنجره", "PC-06"};
        QStringList ids;
        for (int i = 0; i < 6; ++i) {
            // The result is read on the line after the call, which relies on pair() running its
            // callback before it returns and on the pairing succeeding.
            std::optional<PairResult> paired;
            m->pair(m->newPairingCode(), QStringLiteral("machine-%1").arg(i), QString::fromUtf8(names[i]),
                    [&](std::optional<PairResult> r) { paired = r; });
            ids << paired->agentId;
            // The sixth PC stays paired but bound to no device.
            if (i < 5)
                m->bindDevice(paired->agentId, devices[std::size_t(i)].id);
        }
        // PCs 0 to 3 come online, the last of them with the older version 1.7.9. PC 4 gets an old
        // last-seen time further down, and PC 5 gets neither presence nor telemetry.
        for (int i = 0; i < 4; ++i) {
            m->onPresence(ids[i], true, {{"version", i == 3 ? "1.7.9" : "1.8.2"}});
            for (int s = 0; s < 12; ++s) {
                // The clock is moved for each sample so that the history spreads over time instead
                // of falling on one instant: s = 0 stands 330 seconds before kNow, s = 11 exactly
                // at it. Each PC's series thus ends with the clock back at kNow.
                Clock::setSource([s] { return kNow - (11 - s) * 30000; });
                // PC 1 is the strained one and PC 2 the one with Steam updates.
                Json t = telemetry(i, i == 1, i == 2);
                // A sine of up to 12 points either way makes the graph move, shifted by i so the
                // PCs differ. The cap is needed for the strained PC: 91 + 12 * sin(2) is about
                // 101.9 and becomes 100.
                t["cpu"] = std::min(100, int(t["cpu"].get<int>() + 12 * std::sin(s + i)));
                m->onTelemetry(ids[i], t);
            }
        }
        // PC 4 is marked as last seen two hours ago. The clock must return to kNow right after, or
        // the records that follow would be made at the earlier time.
        Clock::setSource([] { return kNow - 2 * 3600 * 1000; });
        store.touchAgent(ids[4], Clock::now());
        Clock::setSource([] { return kNow; });
        // Three PCs carry an update in different stages: one under way at 42 percent, one
        // deferred, and the offline PC 4 with a failure and its message. The others have no update
        // record.
        m->recordUpdateProgress(ids[0], UpdateProgress{QStringLiteral("downloading"), 42, QStringLiteral("1.9.0")});
        m->recordUpdateProgress(ids[3], UpdateProgress{QStringLiteral("deferred"), 0});
        m->recordUpdateProgress(ids[4], UpdateProgress{QStringLiteral("failed"), 0, std::nullopt,
                                                       QStringLiteral("rejected")});
        m->setAdmin(QStringLiteral("admin"), QStringLiteral("hall-admin-2026"));
        m->setLauncherApps(Json::array({{{"name", "Discord"}, {"exe", "C:\\Apps\\Discord\\Update.exe"}},
                                        {{"name", "مرورگر"}, {"exe", "C:\\Program Files\\Browser\\browser.exe"}},
                                        {{"name", "Valorant"}, {"exe", "C:\\Riot Games\\Riot Client\\RiotClientServices.exe"},
                                         {"args", "--launch-product=valorant"}},
                                        {{"name", "Minecraft"}, {"exe", "C:\\Games\\Minecraft\\launcher.exe"}}}));
        // Titles and ids are paired by index, so both arrays must keep the same order and the
        // length of 12 that the loop uses.
        Json games = Json::array();
        const char *titles[] = {"Counter-Strike 2", "Dota 2", "PUBG: BATTLEGROUNDS", "Apex Legends",
                                "Rust", "Grand Theft Auto V", "EA SPORTS FC 25", "Rocket League",
                                "Dead by Daylight", "Team Fortress 2", "Warframe", "Path of Exile"};
        const qint64 appIds[] = {730, 570, 578080, 1172470, 252490, 271590, 2669320, 252950, 381210, 440, 230410, 238960};
        for (int i = 0; i < 12; ++i)
            games.push_back({{"id", appIds[i]}, {"name", titles[i]}});
        Json local = Json::array({{{"id", "local:epic:fortnite"}, {"name", "Fortnite"}, {"kind", "epic"}, {"cat", "game"}},
                                  {{"id", "local:gog:witcher3"}, {"name", "The Witcher 3"}, {"kind", "gog"}, {"cat", "game"}},
                                  {{"id", "local:app:obs"}, {"name", "OBS Studio"}, {"kind", "app"}, {"cat", "app"}},
                                  {{"id", "local:app:vlc"}, {"name", "VLC media player"}, {"kind", "app"}, {"cat", "app"}}});
        // Both inventories are saved for the first PC alone.
        m->saveSteamInventory(ids[0], games);
        m->saveLocalInventory(ids[0], local);
        // The policy is read, changed and written back whole, so its other fields keep their
        // values. The blocked ids must come from the inventories above: 252490 and 271590 are Rust
        // and Grand Theft Auto V, and the local one is the VLC entry.
        SteamPolicy policy = m->steamPolicy();
        policy.blocked = {252490, 271590};
        policy.blockedLocal = {QStringLiteral("local:app:vlc")};
        m->setSteamPolicy(policy);
    }
    // The shell is built after the seeding, so the page finds its data already in place.
    auto *shell = new BraxShell(*run->app, frame);
    shell->setGeometry(frame->rect());
    shell->setPage(Page::agents);
    return m;
}

// The search goes through the whole tree under the host, since the page sits deep inside the frame
// and the shell. The result is null if no shell was built.
AgentsPage *pageOf(QWidget *host)
{
    return host->findChild<AgentsPage *>();
}

// Scrolls the page so that the widget stands near its top.
void scrollTo(QWidget *host, QWidget *(*pick)(AgentsPage *))
{
    AgentsPage *page = pageOf(host);
    if (!page)
        return;
    // The picked widget must lie inside the scroll area's content, because mapTo needs an
    // ancestor.
    QWidget *target = pick(page);
    QScrollArea *scroll = page->scrollArea();
    // The position is taken relative to the scrolled content, not the viewport, so it does not
    // depend on how far the page is already scrolled.
    const QPoint at = target->mapTo(scroll->widget(), QPoint(0, 0));
    // Ten pixels of space stay above the widget. The bar clamps the value to its range, so a
    // widget near the end of the page stops lower than the top.
    scroll->verticalScrollBar()->setValue(at.y() - 10);
}

// The settle time is in milliseconds, and the closing true makes the shot run alone, which fits a
// build that changes the process's clock and environment. The manager returned by agentsIn is
// dropped here.
gallery::Shot pageShot(const char *name, Look look, std::function<void(QWidget *)> act = {}, int settle = 900)
{
    return {QString::fromLatin1(name), QSize(1280, 800), [look](QWidget *host) { agentsIn(host, look); },
            std::move(act), settle, true};
}

// Every stage of the update bar, three to a row.
void stages(QWidget *host)
{
    gallery::testBackdrop(host);
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(40, 30, 40, 30);
    grid->setSpacing(14);
    const char *stageNames[] = {"queued", "checking", "downloading", "verifying", "installing",
                                "deferred", "done", "uptodate", "failed"};
    int i = 0;
    for (const char *stage : stageNames) {
        // All stages get the same 58 percent and version, so the pictures differ by stage alone;
        // the failed one also gets a message.
        UpdateProgress p{QString::fromLatin1(stage), 58, QStringLiteral("1.9.0")};
        if (p.stage == QLatin1String("failed"))
            p.msg = QStringLiteral("manifest");
        auto *panel = new GlassPanel;
        panel->setPadding(QMargins(10, 10, 10, 10));
        panel->contentLayout()->addWidget(new UpdateBar(p));
        // Nine stages fill three rows: the fifth, i = 4, lands in row 1, column 1. Adding the
        // panel to the layout also gives it the host as parent, which then owns it.
        grid->addWidget(panel, i / 3, i % 3, Qt::AlignTop);
        ++i;
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    // The empty fourth row takes the spare height, which keeps the three rows packed at the top.
    grid->setRowStretch(3, 1);
}

// Entries hold callbacks, so nothing is booted when this object is constructed. The pickers
// capture nothing, which lets them convert to the plain function pointer scrollTo takes. The games
// shot settles for 2500 ms instead of 900.
const gallery::Register shots{
    pageShot("agents-page", Look::full),
    pageShot("agents-page-pcs", Look::full,
             [](QWidget *host) { scrollTo(host, [](AgentsPage *p) -> QWidget * { return p->pcsTitle(); }); }),
    pageShot("agents-page-admin-and-hotkey", Look::full,
             [](QWidget *host) { scrollTo(host, [](AgentsPage *p) -> QWidget * { return p->admin(); }); }),
    pageShot("agents-page-games", Look::full,
             [](QWidget *host) { scrollTo(host, [](AgentsPage *p) -> QWidget * { return p->apps(); }); }, 2500),
    pageShot("agents-page-local-and-events", Look::full,
             [](QWidget *host) { scrollTo(host, [](AgentsPage *p) -> QWidget * { return p->local(); }); }),
    pageShot("agents-page-empty", Look::empty,
             [](QWidget *host) { scrollTo(host, [](AgentsPage *p) -> QWidget * { return p->pcsTitle(); }); }),
    pageShot("agents-account-busy", Look::accountBusy,
             [](QWidget *host) { scrollTo(host, [](AgentsPage *p) -> QWidget * { return p->account(); }); }),
    pageShot("agents-account-offline", Look::accountOffline,
             [](QWidget *host) { scrollTo(host, [](AgentsPage *p) -> QWidget * { return p->account(); }); }),
    pageShot("agents-hotkey-error", Look::full,
             [](QWidget *host) {
                 // The recorder is scrolled into view and focused before the key arrives, so the
                 // error it raises is visible in the picture.
                 scrollTo(host, [](AgentsPage *p) -> QWidget * { return p->hotkey(); });
                 AgentsPage *page = pageOf(host);
                 HotkeyRecorder *recorder = page->hotkey()->recorder();
                 recorder->setFocus();
                 // Ctrl+K: one modifier only.
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, 45 + 8, 0, 0, QStringLiteral("k"));
                 // sendEvent delivers at once and leaves ownership here, so an event on the stack
                 // is right; postEvent would need one on the heap.
                 QApplication::sendEvent(recorder, &press);
             }),
    pageShot("agents-launcher-editor", Look::full,
             [](QWidget *host) {
                 AgentsPage *page = pageOf(host);
                 // The entry is written out here rather than read from the card. The names only
                 // decide whether the editor opens on an existing app or, with an empty list, on a
                 // new one.
                 page->apps()->openEditor(page->apps()->names().isEmpty()
                                              ? std::nullopt
                                              : std::optional<Json>(Json{{"id", "a1"},
                                                                         {"name", "Valorant"},
                                                                         {"exe", "C:\\Riot Games\\Riot Client\\RiotClientServices.exe"},
                                                                         {"args", "--launch-product=valorant"}}));
             }),
    {QStringLiteral("update-bar-stages"), QSize(1280, 800), stages, {}, 300},
};

} // namespace
