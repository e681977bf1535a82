/*
 * Applies the native title bar colour through two filters on the application: one watches Qt's
 * Show events for new top-level windows, the other watches native messages for a colour change and
 * then refreshes the visible windows. Both return false, so events and messages carry on to their
 * receivers.
 */
#include "runner/title_bar_filter.h"

#include "runner/win32_host.h"

#include <QEvent>
#include <QGuiApplication>

namespace {

// Windows whose frame has been set once already.
constexpr const char *kAppliedProperty = "_brax_titleBarApplied";

} // namespace

TitleBarFilter::Layer TitleBarFilter::nativeLayer()
{
    return Layer{
        [](const void *message) { return win32_host::isColorizationChange(message); },
        [](WId window) { win32_host::applyDarkTitleBar(std::uintptr_t(window)); },
    };
}

TitleBarFilter::TitleBarFilter(Layer layer, QObject *parent) : QObject(parent), m_layer(std::move(layer)) {}

void TitleBarFilter::install()
{
    qApp->installNativeEventFilter(this);
    qApp->installEventFilter(this);
}

bool TitleBarFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
    // Qt passes a Windows MSG pointer for these two types, which is what the layer's check
    // expects.
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    try {
        if (m_layer.isColorizationChange && m_layer.isColorizationChange(message))
            applyToShownWindows();
    } catch (...) {
        // The frame keeps its colours; the message goes on as usual.
    }
    return false;
}

bool TitleBarFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *window = qobject_cast<QWindow *>(watched);
    // Child windows and windows already marked are left out, so hiding and showing a window again
    // does not repeat the work.
    if (!window || window->parent() || window->property(kAppliedProperty).toBool())
        return false;
    // Marked before the native call, so a call that throws is not tried again at the next Show.
    window->setProperty(kAppliedProperty, true);
    try {
        if (m_layer.applyDarkTitleBar)
            m_layer.applyDarkTitleBar(window->winId());
    } catch (...) {
    }
    return false;
}

void TitleBarFilter::applyToShownWindows()
{
    if (!m_layer.applyDarkTitleBar)
        return;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // A window without a handle has no native window yet, and winId() would create one.
        if (window->isVisible() && window->handle())
            m_layer.applyDarkTitleBar(window->winId());
    }
}
