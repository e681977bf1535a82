// The start-up screens at full window size: splash, sign-in in its states,
// the gamenet picker (statuses, hover, a logo that fails, a list that failed),
// no gamenets, database error and must update; and the tray menu.
#include "tools/gallery/gallery.h"

#include "base/clock.h"
#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/gamenet_gate.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/updater.h"
#include "core/xdg_autostart.h"
#include "features/gate/boot.h"
#include "features/gate/db_error.h"
#include "features/gate/gamenet_picker.h"
#include "features/gate/gamenet_tile.h"
#include "features/gate/login_screen.h"
#include "features/gate/must_update.h"
#include "features/gate/no_gamenets.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/otp_field.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/brax_style.h"
#include "ui/kit/palette_scope.h"
#include "ui/title_bar/caption_button.h"
#include "ui/title_bar/title_bar.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr QSize windowSize{1280, 800};
// The settleMs of every shot below but the tray menu.
constexpr int settle = 900;

// Runs a nested event loop until done() holds, asking every 5 ms, so that network replies and
// timers go on being served meanwhile. It gives up after timeoutMs without telling the caller,
// which carries on either way.
void spin(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The loop is the timer's context, so a deadline still pending when spin returns goes with the
    // loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    tick.start();
    // A condition that already holds returns here without entering the loop.
    if (!done())
        loop.exec();
}

// The stand-ins and folders the shots' runs use, for the whole gallery run.
struct World
{
    // Declared first and so destroyed last: the preference files and the data folder lie in it,
    // and the servers and runs are gone before it is removed.
    QTemporaryDir dir;
    CloudStandin standin;
    CloudStandin slow; // answers nothing for a minute: a request in flight

    World()
    {
        // Both servers get the same clock, in seconds, and the same accounts, so a shot can switch
        // between them and differ only in the delay.
        for (CloudStandin *s : {&standin, &slow}) {
            s->setClock([] { return Clock::nowMs() / 1000; });
            s->seedGateAccounts();
            s->listen();
        }
        // In milliseconds, and far beyond the 5000 that spin waits by default.
        slow.http().setDelayAll(60000);
        // The environment belongs to the whole process. Setting it here puts it in place before
        // any run exists, as runFor asks for the world first, and keeps the runs' data inside the
        // temporary folder.
        qputenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv(Endpoints::siteEnvVar, "https://tavrin.ir");
    }

    // Lives until the gallery has rendered (its servers and runs outlive
    // every shot), then goes before the application object.
    static World &get()
    {
        // Only the pointer is static. A static object would be destroyed after main has returned,
        // when the application object is gone; the handler given to atEnd deletes it earlier.
        static World *world = [] {
            auto *w = new World;
            gallery::atEnd([w] { delete w; });
            return w;
        }();
        return *world;
    }

    // The runs' preferences and apps; the apps, declared last, go first.
    std::vector<std::unique_ptr<Preferences>> prefs;
    // Held by pointer, so the references that runFor hands out stay good when a later run makes
    // the vector grow.
    std::vector<std::unique_ptr<BraxApp>> apps;
};

// A run signed in as the account (none: signed out), booted; lives as long
// as the world.
BraxApp &runFor(const QString &account, CloudStandin &server, std::function<void()> beforeBoot = {})
{
    World &world = World::get();
    // Every run sets the address anew, before its app is constructed, as the run before may have
    // used the other server.
    qputenv(Endpoints::apiEnvVar, server.baseUrl().toUtf8());
    // The number is taken before the new entry is added: the first run gets prefs-1.ini, the next
    // prefs-2.ini, and no two runs share a file.
    world.prefs.push_back(
        Preferences::openFile(world.dir.filePath(QStringLiteral("prefs-%1.ini").arg(world.prefs.size() + 1))));
    Preferences *prefs = world.prefs.back().get();
    BraxApp::Platform platform;
    // The refresh token has to come from the same server the run will talk to. An empty account
    // leaves the store without one, which is what makes the run signed out.
    platform.tokenStore = std::make_unique<MemoryTokenStore>(
        account.isEmpty() ? std::nullopt : std::optional<QString>(server.issueRefreshToken(account)));
    platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
    world.apps.push_back(std::make_unique<BraxApp>(*prefs, std::move(platform)));
    BraxApp *app = world.apps.back().get();
    // The hook runs between construction and boot, so a shot can change the surroundings that the
    // boot meets while the app itself is built as usual.
    if (beforeBoot)
        beforeBoot();
    bool booted = false;
    // The boot's result is ignored: the wait ends on success and on failure alike, so a shot can
    // also show a run whose boot went wrong.
    app->boot(app, [&](bool) { booted = true; });
    spin([&] { return booted; });
    return *app;
}

// The screen filling the host, with the title bar over it as the flow has it.
void place(QWidget *host, QWidget *screen)
{
    // The screens are built without a parent; from here on the host owns them.
    screen->setParent(host);
    screen->setGeometry(host->rect());
    auto *bar = new AppTitleBar(host);
    bar->setGeometry(0, 0, host->width(), AppTitleBar::barHeight);
    // The screen covers the whole host, so the bar has to lie above it to be seen.
    bar->raise();
}

// The pointer rests outside the window: no caption button lit.
void calm(QWidget *host)
{
    for (CaptionButton *b : host->findChildren<CaptionButton *>())
        gallery::unhover(b);
}

// Puts a signed-out run's sign-in screen in the host. The object name lets loginOf find the screen
// again in the act step, which is handed nothing but the host.
LoginScreen *loginIn(QWidget *host, CloudStandin &server)
{
    auto *login = new LoginScreen(runFor(QString(), server));
    login->setObjectName(QStringLiteral("screen"));
    place(host, login);
    return login;
}

// Finds the screen that loginIn named; null when the host holds no sign-in screen of that name.
LoginScreen *loginOf(QWidget *host)
{
    return host->findChild<LoginScreen *>(QStringLiteral("screen"));
}

void codeSent(QWidget *host)
{
    LoginScreen *login = loginIn(host, World::get().standin);
    login->setTab(LoginScreen::smsTab);
    login->phoneText()->setText(QStringLiteral("۰۹۱۲ ۰۰۰ ۰۰۰۲"));
    login->sendOtp();
    spin([&] { return login->codeSent(); });
}

// Builds the picker for the account with gamenets to choose from. With failList the list request
// is answered by a 502 page, set up before the run starts so that it is in place for the first
// request. Each tile's logo is then waited for in turn, up to 5 seconds apiece; a picker without
// tiles waits for nothing.
void pickerOf(QWidget *host, bool failList)
{
    World &world = World::get();
    if (failList)
        world.standin.http().script("GET", QStringLiteral("/brax/gamenets"), HttpResponse::html(502, "<h1>x</h1>"), 1);
    BraxApp &app = runFor(QStringLiteral("three"), world.standin);
    auto *picker = new GamenetPicker(app);
    picker->setObjectName(QStringLiteral("screen"));
    place(host, picker);
    for (GamenetTile *tile : picker->tiles())
        spin([&] { return tile->logoSettled(); });
}

// The must-update screen over a run whose updater is then set as wanted.
void mustUpdateIn(QWidget *host, const std::function<void(Updater &)> &state = {})
{
    BraxApp &app = runFor(QStringLiteral("three"), World::get().standin);
    // Set by hand once runFor has waited for the boot, so that the boot's own choice of stage does
    // not come after it.
    app.gate().setStage(GateStage::mustUpdate);
    // The updater is changed before the screen is made, so the screen finds the wanted state from
    // the start.
    if (state)
        state(*app.updater());
    place(host, new MustUpdate(app));
}

// A picture of a widget that is a window of its own (a menu), painted in
// place so that the host's picture holds it.
class Snapshot : public QWidget
{
public:
    // Takes its fixed size from the source's size hint at this moment, so the source must have its
    // content and style already.
    Snapshot(QWidget *source, QWidget *parent) : QWidget(parent), m_source(source)
    {
        setFixedSize(source->sizeHint());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A hidden source has been given no size by a layout or a show, so it gets the picture's
        // size before it is grabbed. Grabbing on each paint shows the source as it is then.
        m_source->resize(size());
        QPainter p(this);
        p.drawPixmap(0, 0, m_source->grab());
    }

private:
    // Not owned, and used on every paint, so it must outlive the painting; in trayMenus both are
    // children of the host.
    QWidget *m_source;
};

// Shows the tray menu twice, side by side: first at rest, then with its open entry highlighted.
void trayMenus(QWidget *host)
{
    gallery::testBackdrop(host);
    // The style reads the palette of the host's scope.
    QPointer<QWidget> scopeOf(host);
    // The host is captured as a QPointer, which turns null when the host goes instead of dangling.
    auto *style = new BraxStyle([scopeOf] { return PaletteScope::of(scopeOf); });
    // QWidget::setStyle does not take ownership, so the host is made the owner of the style both
    // menus share.
    style->setParent(host);
    int x = 40;
    for (bool active : {false, true}) {
        auto *menu = new QMenu(host);
        // Makes the menu a plain child widget instead of a popup window.
        menu->setWindowFlags(Qt::Widget);
        menu->setStyle(style);
        menu->setLayoutDirection(Qt::RightToLeft);
        QAction *open = menu->addAction(QStringLiteral("باز کردن Tavrin Brax"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("خروج کامل"));
        if (active)
            menu->setActiveAction(open);
        // The menu itself stays out of sight; only its snapshot shows.
        menu->hide();
        auto *picture = new Snapshot(menu, host);
        picture->move(x, 40);
        // Leaves a gap of 40 after each picture: with a first menu 180 wide, the second starts at
        // 40 + 180 + 40 = 260.
        x += picture->width() + 40;
    }
}

// This object is constructed before main, when no application object exists yet. The world and its
// runs are therefore touched only inside the build and act functions, which the gallery calls
// later.
gallery::Register shots{
    {.name = QStringLiteral("flow-splash"),
     .size = windowSize,
     .build = [](QWidget *host) { place(host, new Boot(runFor(QString(), World::get().standin))); },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-login-password"),
     .size = windowSize,
     .build = [](QWidget *host) { loginIn(host, World::get().standin); },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-login-sms"),
     .size = windowSize,
     .build =
         [](QWidget *host) {
             // The number is filled in but not sent, which leaves the screen one step before the
             // code-sent shot.
             LoginScreen *login = loginIn(host, World::get().standin);
             login->setTab(LoginScreen::smsTab);
             login->phoneText()->setText(QStringLiteral("۰۹۱۲ ۰۰۰ ۰۰۰۲"));
         },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-login-code-sent"),
     .size = windowSize,
     .build = codeSent,
     .act =
         [](QWidget *host) {
             calm(host);
             gallery::type(loginOf(host)->codeField()->input(), QStringLiteral("123"));
         },
     .settleMs = settle},
    {.name = QStringLiteral("flow-login-error"),
     .size = windowSize,
     .build =
         [](QWidget *host) {
             LoginScreen *login = loginIn(host, World::get().standin);
             login->identifierText()->setText(QStringLiteral("one@tavrin.local"));
             login->passwordText()->setText(QStringLiteral("not-the-password"));
             login->signInWithPassword();
             // Waits for the refusal to arrive. The first check comes at once, so this relies on
             // the screen being busy by the time signInWithPassword returns.
             spin([&] { return !login->isBusy(); });
         },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-login-busy"),
     .size = windowSize,
     .build =
         [](QWidget *host) {
             // The slow server holds its answer back, so the screen stays busy; waiting here would
             // only use up spin's whole timeout.
             LoginScreen *login = loginIn(host, World::get().slow);
             login->identifierText()->setText(QStringLiteral("۰۹۱۲۰۰۰۰۰۰۳"));
             login->passwordText()->setText(QStringLiteral("demo1234"));
             login->signInWithPassword();
         },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-picker"),
     .size = windowSize,
     .build = [](QWidget *host) { pickerOf(host, false); },
     .act =
         [](QWidget *host) {
             // The caption buttons are cleared first, then one tile is lit. The check for tiles
             // matters because front() on an empty list is undefined.
             calm(host);
             const auto tiles = host->findChild<GamenetPicker *>()->tiles();
             if (!tiles.empty())
                 gallery::hover(tiles.front());
         },
     .settleMs = settle},
    {.name = QStringLiteral("flow-picker-load-error"),
     .size = windowSize,
     .build = [](QWidget *host) { pickerOf(host, true); },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-no-gamenets"),
     .size = windowSize,
     .build = [](QWidget *host) { place(host, new NoGamenets(runFor(QStringLiteral("none"), World::get().standin))); },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-db-error"),
     .size = windowSize,
     .build =
         [](QWidget *host) {
             // A plain file where the data folder belongs.
             const QString blocker = World::get().dir.filePath(QStringLiteral("blocked"));
             // Opening for writing is enough to create the file. No folder can be made beneath a
             // plain file, which is what the run's boot runs into.
             QFile file(blocker);
             file.open(QIODevice::WriteOnly);
             file.close();
             // Kept so that only this run sees the blocked path. It is put back after runFor has
             // waited for the boot; left in place, it would block the data folder of later runs
             // too.
             const QByteArray appData = qgetenv("APPDATA");
             BraxApp &app = runFor(QStringLiteral("one"), World::get().standin,
                                   [&] { qputenv("APPDATA", blocker.toUtf8()); });
             qputenv("APPDATA", appData);
             place(host, new DbError(app));
         },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-must-update"),
     .size = windowSize,
     .build = [](QWidget *host) { mustUpdateIn(host); },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-must-update-downloading"),
     .size = windowSize,
     .build =
         [](QWidget *host) {
             // No download takes place: the manifest, the status and a progress of 45 percent are
             // simply set on the updater.
             mustUpdateIn(host, [](Updater &u) {
                 u.setManifest(UpdateManifest{QStringLiteral("1.14.0"), {}, {}, {}, 0, {}});
                 u.setStatus(UpdateStatus::downloading);
                 u.setProgress(0.45);
             });
         },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-must-update-failed"),
     .size = windowSize,
     .build =
         [](QWidget *host) { mustUpdateIn(host, [](Updater &u) { u.setStatus(UpdateStatus::error, "http 503"); }); },
     .act = calm,
     .settleMs = settle},
    {.name = QStringLiteral("flow-tray-menu"), .size = {520, 200}, .build = trayMenus},
};

} // namespace
