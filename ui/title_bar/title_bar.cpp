/*
 * Builds the row of drag area and caption buttons, and keeps it usable while an overlay covers the
 * window. For that an application-wide filter watches mouse events: eventFilter() picks out the
 * relevant types and forwardFromOverlay() resends a copy to the child of the bar under the
 * pointer. m_forwarded holds the child that got the press, so the moves and release that follow
 * reach it even when the pointer has left it.
 */
#include "ui/title_bar/title_bar.h"

#include "core/theme_controller.h"
#include "ui/kit/palette_scope.h"
#include "ui/title_bar/caption_button.h"
#include "ui/title_bar/title_bar_drag_area.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>

AppTitleBar::AppTitleBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_drag = new TitleBarDragArea(productName, [this] { toggleMaximized(); }, this);
    const auto dark = [this] { return PaletteScope::of(this)->isDark; };
    // The callbacks read the palette on each call and name the theme a click leads to.
    m_theme = new CaptionButton(
        [dark] { return dark() ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"); },
        [dark] { return dark() ? QStringLiteral("تم روشن") : QStringLiteral("تم تیره"); },
        [this] { toggleTheme(); }, false, 18, this);
    m_minimize = new CaptionButton([] { return QStringLiteral("remove"); }, [] { return QStringLiteral("کوچک کردن"); },
                                   [this] { minimizeWindow(); }, false, 19, this);
    m_maximize = new CaptionButton([] { return QStringLiteral("crop_square"); },
                                   [] { return QStringLiteral("بزرگ کردن"); }, [this] { toggleMaximized(); }, false,
                                   16, this);
    m_close = new CaptionButton([] { return QStringLiteral("close"); }, [] { return QStringLiteral("بستن"); },
                                [this] { requestClose(); }, true, 19, this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_drag, 1);
    row->addWidget(m_theme);
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);
    // Installed on the application because an overlay is not a child of the bar, and its events
    // would not pass through the bar otherwise.
    qApp->installEventFilter(this);
}

bool AppTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees events of all kinds for the application's objects, so the cheap test of the
    // type comes first.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    // Objects such as QWindow get mouse events too; the cast below is valid for widgets only.
    if (!watched->isWidgetType())
        return false;
    // An exception must not travel through Qt's event dispatch; after one the event goes its usual
    // way.
    try {
        return forwardFromOverlay(static_cast<QWidget *>(watched), event);
    } catch (...) {
        return false;
    }
}

// Returns true when a copy was sent and target must not get the event as well, false to leave it
// to target.
bool AppTitleBar::forwardFromOverlay(QWidget *target, QEvent *event)
{
    // The bar's own events (also those handed over here) go their usual way.
    if (target == this || isAncestorOf(target))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Once a press has been handed over, the later events skip the overlay tests until the buttons
    // are up; a new press is tested afresh.
    const bool follows = m_forwarded && event->type() != QEvent::MouseButtonPress;
    if (!follows) {
        // Only the barrier itself: an overlay laid over the whole window, hit
        // where none of its own elements lies.
        if (!isVisible() || target == window() || target->parentWidget() != window() || target->isAncestorOf(this))
            return false;
        // A move with no press handed over stays with the overlay, so the buttons beneath get no
        // moves from here.
        if (event->type() == QEvent::MouseMove)
            return false;
    }
    // Goes through global coordinates because the event's own position is relative to the overlay.
    const QPoint at = mapFromGlobal(mouse->globalPosition()).toPoint();
    QWidget *to = follows ? m_forwarded.data() : childAt(at);
    if (!follows && (!rect().contains(at) || !to))
        return false;
    // The child is let go only when no button is held: with left and right both down, releasing
    // right keeps it.
    if (event->type() == QEvent::MouseButtonPress)
        m_forwarded = to;
    else if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
        m_forwarded = nullptr;
    const QPointF local = to->mapFromGlobal(mouse->globalPosition());
    // The copy carries positions relative to its new receiver and to the window, as the original's
    // belong to the overlay.
    QMouseEvent copy(mouse->type(), local, to->mapTo(window(), local), mouse->globalPosition(), mouse->button(),
                     mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    // sendEvent() delivers before it returns, so an event on the stack will do.
    QApplication::sendEvent(to, &copy);
    return true;
}

void AppTitleBar::toggleTheme()
{
    ThemeController *controller = PaletteScope::controllerOf(this);
    if (!controller)
        return;
    // Any dark palette switches to braxLight and any other to braxDark.
    controller->setTheme(PaletteScope::of(this)->isDark ? ThemeId::braxLight : ThemeId::braxDark);
}

void AppTitleBar::minimizeWindow()
{
    window()->showMinimized();
}

void AppTitleBar::toggleMaximized()
{
    QWidget *w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

void AppTitleBar::requestClose()
{
    // The main window decides what closing means (tray or quit).
    window()->close();
}
