/*
 * Sets up the top-level window and everything that lives as long as it: theme, palette, app,
 * screens and tray. Closing the window and the tray menu both end in either hide or quitApp, and
 * m_quitting separates a close that should be turned into one of these from the final one. quitApp
 * only schedules the deletion; the destructor then takes things down in the order their borrowing
 * requires. As an application-wide event filter it also gives titles to other top-level windows.
 */
#include "features/shell/brax_root.h"

#include "core/brax_app.h"
#include "core/preferences.h"
#include "core/safe_call.h"
#include "core/theme_controller.h"
#include "features/gate/app_flow.h"
#include "ui/brand/logo_mark.h"
#include "ui/kit/brax_style.h"
#include "ui/kit/palette_scope.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QPlatformSurfaceEvent>
#include <QTimer>
#include <QWindow>

namespace {

QIcon brandIcon()
{
#ifdef Q_OS_WIN
    // The installed icon next to the executable.
    const QString ico = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/brand/brax.ico");
    if (QFile::exists(ico))
        return QIcon(ico);
#endif
    return QIcon(LogoMark::assetPath);
}

} // namespace

// The order follows the borrowing: the theme uses the preferences, the scope uses the theme, and
// AppFlow uses the app. The palette is in place before any screen is built.
BraxRoot::BraxRoot(std::unique_ptr<Preferences> prefs, std::unique_ptr<BraxApp> app, int splashMs, QWidget *parent)
    : QWidget(parent), m_prefs(std::move(prefs))
{
    setObjectName(QStringLiteral("brax-root"));
    setLayoutDirection(Qt::RightToLeft);
    m_theme = std::make_unique<ThemeController>(m_prefs.get());
    m_scope = std::make_unique<PaletteScope>(m_theme.get());
    m_scope->attach(this);
    // What Qt draws itself (tooltips, menus) follows the palette on screen.
    QPointer<PaletteScope> scope(m_scope.get());
    // The style belongs to QApplication and can outlive this window, so it holds a guarded pointer
    // and gets a null palette once the scope is gone.
    const BraxStyle::PaletteSource source = [scope] { return scope ? scope->palette() : nullptr; };
    if (auto *style = qobject_cast<BraxStyle *>(QApplication::style()))
        style->setPaletteSource(source);
    else
        QApplication::setStyle(new BraxStyle(source));
    connect(m_scope.get(), &PaletteScope::paletteChanged, this, &BraxRoot::applyTheme);
    applyTheme();

    m_app = app ? std::move(app) : std::make_unique<BraxApp>(*m_prefs);
    // Installed on the application object, the filter sees events of its other objects too, not
    // just those of this window.
    qApp->installEventFilter(this);
    applyWindowOptions();
    m_flow = new AppFlow(*m_app, this, splashMs);
    m_flow->setGeometry(rect());

    // The tray is made after the window, without waiting for it.
    QTimer::singleShot(0, this, [this] { callSafely("BraxRoot", [this] { setupTray(); }); });
}

BraxRoot::~BraxRoot()
{
    // The screens borrow the app: they go first.
    delete m_flow;
    // resizeEvent tests this pointer, so it must not keep the deleted address.
    m_flow = nullptr;
    delete m_tray;
    delete m_menu;
    // The app goes while the preferences it was made over still exist. The remaining members are
    // then destroyed in reverse order of declaration: scope, theme, preferences.
    m_app.reset();
}

void BraxRoot::applyTheme()
{
    BraxStyle::applyTooltips(*m_scope->palette());
}

void BraxRoot::applyWindowOptions()
{
    // Changing the flags hides a window that is already visible, so it has to be shown again
    // afterwards.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // A maximised or full-screen state would override the size and position set below.
    if (isFullScreen() || isMaximized() || isMinimized())
        setWindowState(Qt::WindowNoState);
    resize(windowSize);
    if (QScreen *where = screen()) {
        const QRect room = where->availableGeometry();
        // On a free area of 1920 × 1040 at the origin the centre is (959, 519), which puts the
        // corner at (319, 119).
        move(room.center() - QPoint(windowSize.width() / 2, windowSize.height() / 2));
    }
    setMinimumSize(minimumWindowSize);
    setWindowTitle(windowTitle);
    setWindowIcon(brandIcon());
}

bool BraxRoot::eventFilter(QObject *watched, QEvent *event)
{
    // Acts at the moment a native surface is created. Every path returns false, so the event still
    // reaches its receiver.
    if (event->type() != QEvent::PlatformSurface ||
        static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
        return false;
    // The tray menu, a tooltip, a window made and never shown: named for what
    // it is, never "Tavrin Brax". A widget's window takes its widget's title.
    const auto nameOf = [](const QObject *o) {
        return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
    };
    if (auto *widget = qobject_cast<QWidget *>(watched)) {
        if (widget != this && widget->isWindow() && widget->windowTitle().isEmpty())
            widget->setWindowTitle(nameOf(widget));
    } else if (auto *window = qobject_cast<QWindow *>(watched)) {
        // Windows that back a widget are left to the branch above, and a window that already has a
        // title keeps it.
        if (!window->inherits("QWidgetWindow") && !window->parent() && window->title().isEmpty())
            window->setTitle(nameOf(window));
    }
    return false;
}

void BraxRoot::resizeEvent(QResizeEvent *)
{
    if (m_flow)
        m_flow->setGeometry(rect());
}

void BraxRoot::closeEvent(QCloseEvent *event)
{
    if (m_quitting) {
        event->accept();
        return;
    }
    // Refused first, so the window survives until onWindowClose has chosen between hiding and
    // quitting.
    event->ignore();
    callSafely("BraxRoot", [this] { onWindowClose(); });
}

void BraxRoot::onWindowClose()
{
    if (m_app->closeToTray())
        hide();
    else
        quitApp();
}

// Can be reached from this window's own close event or from a tray menu signal, so deletion is
// left to the event loop rather than done under the running handler. This requires a BraxRoot
// created with new. The flag makes a second call do nothing and lets a later close event through.
void BraxRoot::quitApp()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (m_tray) {
        m_tray->hide();
        m_tray->deleteLater();
    }
    hide();
    deleteLater();
}

void BraxRoot::showMainWindow()
{
    // show alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void BraxRoot::setupTray()
{
    // The call is queued by the constructor, so quitting may have begun before it runs; an
    // existing tray is not made twice.
    if (m_tray || m_quitting)
        return;
    // Has no parent, which is why the destructor deletes it explicitly.
    m_menu = new QMenu;
    m_menu->setLayoutDirection(Qt::RightToLeft);
    QAction *open = m_menu->addAction(QStringLiteral("باز کردن Tavrin Brax"));
    open->setData(openKey);
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("خروج کامل"));
    quit->setData(quitKey);
    connect(m_menu, &QMenu::triggered, this,
            [this](QAction *action) { callSafely("BraxRoot", [&] { onTrayMenuItem(action); }); });

    m_tray = new QSystemTrayIcon(brandIcon(), this);
    m_tray->setToolTip(windowTitle);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        callSafely("BraxRoot", [&] { onTrayEvent(reason); });
    });
    m_tray->show();
}

void BraxRoot::onTrayEvent(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        showMainWindow();
        break;
    case QSystemTrayIcon::Context:
        // The menu pops up where the pointer is; the window stays where it is.
        if (m_menu)
            m_menu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void BraxRoot::onTrayMenuItem(QAction *action)
{
    // addAction makes the menu the parent of its actions, so this lets through only entries
    // created by setupTray. The choice then rests on the key in data, and the visible text can
    // change freely.
    if (!action || !m_menu || action->parent() != m_menu)
        return;
    const QString key = action->data().toString();
    if (key == openKey)
        showMainWindow();
    else if (key == quitKey)
        quitApp();
}
