/*
 * Keeps at most one current toast for the whole application, whichever window it sits in. Showing
 * a new one first retires the old, then creates a view that runs its own timing and calls back
 * when its exit ends. The slot is a QPointer, so it empties itself if the window deletes the
 * toast.
 */
#include "ui/kit/toast.h"

#include "ui/kit/toast_view.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// The one toast slot of the application.
QPointer<ToastView> &slot()
{
    static QPointer<ToastView> current;
    return current;
}

} // namespace

void Toast::show(QWidget *context, const QString &message, ToastKind kind, const QString &icon)
{
    if (!context)
        return;
    if (ToastView *old = slot()) {
        // Replaced at once, without its exit; its timer dies with it.
        slot().clear();
        old->hide();
        old->deleteLater();
    }
    // The callback is needed before the view exists, so it holds a shared pointer that is filled
    // right after construction.
    auto self = std::make_shared<QPointer<ToastView>>();
    auto finish = [self] {
        ToastView *view = *self;
        if (!view)
            return;
        // A toast that was already replaced must not clear its successor from the slot.
        if (slot() == view)
            slot().clear();
        view->hide();
        // Deferred, because this runs from within the view's own signal handler.
        view->deleteLater();
    };
    auto *view = new ToastView(context->window(), message, kind, icon, finish);
    *self = view;
    slot() = view;
    view->show();
    view->raise();
}

ToastView *Toast::current()
{
    return slot().data();
}

void toast(QWidget *host, const std::optional<QString> &message)
{
    if (message)
        Toast::show(host, *message, ToastKind::error);
}
