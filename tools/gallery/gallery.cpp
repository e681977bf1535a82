#include "tools/gallery/gallery.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace gallery {

std::vector<Shot> &registry()
{
    static std::vector<Shot> shots;
    return shots;
}

Register::Register(std::initializer_list<Shot> shots)
{
    for (const Shot &shot : shots)
        registry().push_back(shot);
}

void hover(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    QEnterEvent enter(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
    QApplication::sendEvent(w, &enter);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void unhover(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

void press(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void release(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget *w)
{
    press(w);
    release(w);
}

void focus(QWidget *w)
{
    w->window()->activateWindow();
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::OtherFocusReason);
}

} // namespace gallery
