/*
 * Decides which full-window screen is on show and swaps it when the app or its gate changes. Both
 * change signals lead to rebuild, which asks choose for the screen, builds it if it differs from
 * the current one and cross-fades to it. Until the boot callback and the splash timer have both
 * fired, choose keeps answering with the splash. The current screen and shell key are the shared
 * state that title bar and banner follow, so they are updated before the overlays are refreshed.
 */
#include "features/gate/app_flow.h"

#include "core/brax_app.h"
#include "core/gamenet_gate.h"
#include "core/safe_call.h"
#include "core/session.h"
#include "features/gate/boot.h"
#include "features/gate/db_error.h"
#include "features/gate/gamenet_picker.h"
#include "features/gate/login_screen.h"
#include "features/gate/must_update.h"
#include "features/gate/no_gamenets.h"
#include "features/shell/brax_shell.h"
#include "features/update/update_banner.h"
#include "features/update/update_card.h"
#include "ui/motion/cross_fade.h"
#include "ui/title_bar/title_bar.h"

#include <QTimer>

AppFlow::AppFlow(BraxApp &app, QWidget *parent, int splashMs) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("app-flow"));
    m_stack = new CrossFade(this);
    m_titleBar = new AppTitleBar(this);
    m_clock.start();
    // The first splash appears without a fade. It matches the initial m_screen and empty key, so a
    // change signal during boot does not build a second one.
    m_stack->setCurrent(make(Screen::splash), 0, Curve::linear());
    placeOverlays();

    const auto rebuildSafely = [this] { callSafely("AppFlow", [this] { rebuild(); }); };
    connect(&app, &BraxApp::changed, this, rebuildSafely);
    connect(&app.gate(), &GamenetGate::changed, this, rebuildSafely);

    // Ready once the start-up sequence has ended and the splash has had its time.
    app.boot(this, [this](bool) {
        // The callback's bool is ignored: what to show next is read from the app itself by choose.
        m_booted = true;
        becomeReady();
    });
    QTimer::singleShot(splashMs, this, [this] {
        m_waited = true;
        callSafely("AppFlow", [this] { becomeReady(); });
    });
}

QWidget *AppFlow::current() const
{
    return m_stack->current();
}

// Called from both the boot callback and the timer; the later one gets through, once. With a boot
// of 300 ms and a 700 ms splash the timer opens the flow at about 700 ms; with a boot of 2000 ms
// the callback does, at about 2000.
void AppFlow::becomeReady()
{
    if (m_ready || !m_booted || !m_waited)
        return;
    m_ready = true;
    // Set before rebuild, so a listener to screenChanged can already read it.
    m_readyAfterMs = m_clock.elapsed();
    rebuild();
}

AppFlow::Screen AppFlow::choose(const BraxApp &app, bool ready)
{
    if (!ready)
        return Screen::splash;
    // Sign-in is tested before the gate, so a signed-out user sees the login whatever stage the
    // gate is in.
    if (!app.session().signedIn())
        return Screen::signIn;
    switch (app.gate().stage()) {
    case GateStage::checking:
        return Screen::splash;
    case GateStage::needGamenet:
        return Screen::picker;
    case GateStage::noGamenets:
        return Screen::noGamenets;
    case GateStage::active:
        // An active stage alone is not enough for the shell: without a floor the gamenet counts as
        // not opened.
        return app.floor() ? Screen::shell : Screen::dbError;
    case GateStage::mustUpdate:
        return Screen::mustUpdate;
    }
    return Screen::splash;
}

QWidget *AppFlow::make(Screen screen)
{
    switch (screen) {
    case Screen::splash:
        return new Boot(m_app);
    case Screen::signIn:
        return new LoginScreen(m_app);
    case Screen::picker:
        return new GamenetPicker(m_app);
    case Screen::noGamenets:
        return new NoGamenets(m_app);
    case Screen::dbError:
        return new DbError(m_app);
    case Screen::mustUpdate:
        return new MustUpdate(m_app);
    case Screen::shell:
        return new BraxShell(m_app);
    }
    return new Boot(m_app);
}

QWidget *AppFlow::makeOrFallBack(Screen screen)
{
    try {
        return make(screen);
    } catch (const std::exception &e) {
        // A shell that cannot be built over the open gamenet is that gamenet
        // failing to open: the database error offers the retry.
        qWarning("The screen could not be built: %s", e.what());
        if (screen != Screen::shell)
            throw;
        // Corrects what rebuild has just recorded, so the title bar and banner treat this as a
        // gate screen. As m_screen no longer says shell, a later rebuild that still chooses the
        // shell tries to build it again.
        m_screen = Screen::dbError;
        m_shellKey.clear();
        return make(Screen::dbError);
    }
}

void AppFlow::rebuild()
{
    const Screen next = choose(m_app, m_ready);
    // A shell belongs to one open gamenet: another gamenet builds a new one.
    const QString key = next == Screen::shell ? m_app.openGamenetId() : QString();
    if (next != m_screen || key != m_shellKey) {
        // Taken before m_screen is overwritten, because leaving the shell uses the shell's fade
        // too.
        const bool shellChange = next == Screen::shell || m_screen == Screen::shell;
        // Both are recorded before the screen is built, since makeOrFallBack replaces them when
        // the shell fails; assigning them afterwards would undo that.
        m_screen = next;
        m_shellKey = key;
        m_stack->setCurrent(makeOrFallBack(next), shellChange ? shellFadeMs : screenFadeMs,
                            shellChange ? Curve::easeInOut() : Curve::easeOutCubic());
        placeOverlays();
        emit screenChanged(next);
    }
    // Runs even when the screen stays, because sign-in and the updater can change without a new
    // screen.
    refreshBanner();
}

void AppFlow::refreshBanner()
{
    // Over the gate screens once signed in, except where the update itself
    // is the screen; the shell has a banner of its own.
    const bool wanted = m_ready && m_screen != Screen::shell && m_screen != Screen::mustUpdate &&
                        m_app.session().signedIn() && m_app.updater();
    if (wanted && !m_banner)
        m_banner = new UpdateBanner(*m_app.updater(), {}, this);
    else if (!wanted && m_banner) {
        // The card is the host's child: it goes with its banner.
        QWidget *card = m_banner->card();
        delete m_banner;
        delete card;
        m_banner = nullptr;
    }
}

// There is no layout here: the stack and the title bar are placed by hand, on each resize and
// after each screen change. The bar lies over the top of the stack, so it has to be raised above
// it.
void AppFlow::placeOverlays()
{
    m_stack->setGeometry(rect());
    m_titleBar->setGeometry(0, 0, width(), AppTitleBar::barHeight);
    m_titleBar->setVisible(m_screen != Screen::shell);
    m_titleBar->raise();
}

void AppFlow::resizeEvent(QResizeEvent *)
{
    placeOverlays();
}
