#include "tools/gallery/shell_run.h"

#include "base/clock.h"
#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/floor_controller.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/store.h"
#include "core/xdg_autostart.h"
#include "features/common/dialogs.h"
#include "features/shell/brax_shell.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace gallery {

// Members are destroyed from the bottom up, so the app goes before the preferences it holds a
// reference to, and the temporary directory goes last.
struct ShellRun::Parts
{
    QTemporaryDir home;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<BraxApp> app;
};

ShellRun::ShellRun(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>()) {}

ShellRun::~ShellRun()
{
    m_parts->app.reset();
}

BraxShell *ShellRun::shellIn(QWidget *host, const Options &options)
{
    Clock::setSource([] { return now; });
    // Made first, so the run outlives the shell built after it.
    auto *frame = new QWidget(host);
    frame->setGeometry(host->rect());
    // Qt deletes children in the order they were added: the frame and its shell go first, then
    // this run with the app that the shell refers to.
    auto *run = new ShellRun(host);
    Parts &p = *run->m_parts;
    p.standin.listen();
    CloudStandin::Account account;
    account.id = QStringLiteral("owner");
    account.email = QStringLiteral("owner@example.ir");
    account.password = QStringLiteral("secret");
    account.displayName = QStringLiteral("مهدی کاظمی");
    p.standin.addAccount(account);
    p.standin.addGamenet(account.id, {{"id", "g1"}, {"name", "گیم‌نت آرنا — شعبهٔ ونک"}, {"status", "APPROVED"}});
    // The first gamenet is added above regardless, so a count of 1 or less still leaves one; the
    // default of 2 adds only g2.
    for (int i = 2; i <= options.gamenets; ++i)
        p.standin.addGamenet(account.id, {{"id", QStringLiteral("g%1").arg(i).toStdString()},
                                          {"name", "گیم‌نت دوم"},
                                          {"status", "APPROVED"}});
    // These variables are process-wide and must be set before the app is created. A later call
    // overwrites them with its own directory.
    qputenv("APPDATA", p.home.filePath(QStringLiteral("appdata")).toUtf8());
    qputenv("XDG_CONFIG_HOME", p.home.filePath(QStringLiteral("config")).toUtf8());
    // Offline: an address where nothing listens answers at once.
    const QString base = options.offline ? QStringLiteral("http://127.0.0.1:9") : p.standin.baseUrl();
    qputenv(Endpoints::apiEnvVar, base.toUtf8());
    p.prefs = Preferences::openFile(p.home.filePath(QStringLiteral("prefs.ini")));
    // Matches the id of the first gamenet added above, so the saved choice exists in the account.
    p.prefs->setString(QStringLiteral("brax.gamenetId"), QStringLiteral("g1"));
    BraxApp::Platform platform;
    platform.tokenStore = std::make_unique<MemoryTokenStore>(p.standin.issueRefreshToken(account.id));
    platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
    p.app = std::make_unique<BraxApp>(*p.prefs, std::move(platform));
    run->m_app = p.app.get();

    // The flag outlives a wait that gives up: the answer may come later.
    auto done = std::make_shared<bool>(false);
    // The callback's result is ignored; it only marks that boot has answered. Success is judged by
    // floor() below.
    p.app->boot(run, [done](bool) { *done = true; });
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(10000);
    while (!*done && limit.isActive())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // Seeding dereferences the store and the floor, so this check has to come first. On failure
    // the frame and the run stay with the host.
    if (!p.app->floor()) {
        std::fprintf(stderr, "gallery: the shell's run did not open its gamenet\n");
        return nullptr;
    }
    if (options.busyHall)
        seedBusyHall(*p.app);
    auto *shell = new BraxShell(*p.app, frame);
    shell->setGeometry(frame->rect());
    return shell;
}

void seedBusyHall(BraxApp &app)
{
    BraxStore &store = *app.store();
    // Gives 14 PCs and 4 consoles. The indexes below rely on PCs being listed first, at 0 to 13,
    // and consoles from 14.
    quickSetupHall(store, 14, 60000, 4, 90000);
    const std::vector<Device> devices = store.devices();
    const std::vector<Tariff> tariffs = store.tariffs();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ShellRun::now);
    const auto start = [&](std::size_t device, qint64 minutesAgo, std::optional<qint64> limit,
                           std::optional<QString> customer, int controllers = 1) {
        StoreStartSessionFields f;
        f.now = at.addSecs(-minutesAgo * 60);
        f.customer = std::move(customer);
        f.controllers = controllers;
        const Tariff &tariff = devices[device].kind == DeviceKind::console ? tariffs[1] : tariffs[0];
        return store.startSession(std::nullopt, devices[device].id, limit, tariff, f);
    };
    // Closed earlier today.
    for (std::size_t i = 0; i < 5; ++i) {
        // Uses devices 6 to 10, which get no open session below. Each play lasts 100 minutes: the
        // first runs from 300 to 200 minutes ago, the last from 180 to 80.
        const qint64 id = start(i + 6, 300 - qint64(i) * 30, std::nullopt, std::nullopt);
        const QDateTime end = at.addSecs(-(200 - qint64(i) * 30) * 60);
        // Priced at the same end that closeSession receives, so the payment equals the amount due
        // at closing.
        const qint64 amount = store.session(id)->amountAt(end);
        store.closeSession(id, std::nullopt, 0, QString(), {PaymentPart{PayMethod::cash, amount}}, end);
    }
    start(0, 56, 60, QStringLiteral("امیر حسینی"));          // warning
    start(1, 32, 30, std::nullopt);                           // overtime
    const qint64 paused = start(2, 40, 90, QStringLiteral("نیما"));
    start(14, 20, 120, QStringLiteral("علی رضایی و دوستان، تیم فیفا با نام خیلی بلند"));
    start(3, 75, std::nullopt, QStringLiteral("Sara Karimi"));
    start(4, 10, 90, std::nullopt);
    start(15, 95, std::nullopt, std::nullopt);
    start(5, 5, 60, QStringLiteral("کیان"));
    // pauseSession takes no time, so the clock steps back one minute for it and is then restored.
    // The session ran for 39 of its 90 minutes.
    Clock::setSource([] { return ShellRun::now - 60000; });
    store.pauseSession(paused);
    Clock::setSource([] { return ShellRun::now; });
    store.setMaintenance(devices[13].id, true);
    // The floor already existed before the seeding, so it has to read the store again.
    app.floor()->reload();
}

} // namespace gallery
