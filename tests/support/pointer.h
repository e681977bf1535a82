#pragma once

// Real pointer input through a widget's window, as the platform reports it:
// for each event Qt picks the element under the pointer, so an element built
// anew there after the first click gets the later events, and Qt itself makes
// a press soon after another at the same spot a double click (delivered as
// press, release, double-click event, release).
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <initializer_list>

namespace pointer {

// The screen settles (queued placing and layouts) as before anyone clicks.
inline void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One left press or release at a point of the window at an event time, then
// a turn of the loop, as between the events of a real double click.
inline void send(QWindow *window, QPoint at, QEvent::Type type, int time)
{
    const bool press = type == QEvent::MouseButtonPress;
    qt_handleMouseEvent(window, QPointF(at), window->mapToGlobal(QPointF(at)), press ? Qt::LeftButton : Qt::NoButton,
                        Qt::LeftButton, type, {}, time);
    QApplication::processEvents();
}

// Clicks at a point of w (where it is once the screen settled), the n-th pressed
// msApart[n] ms after the first and released 30 ms after its press. Later
// QTest input counts as a separate click.
inline void clicksAt(QWidget *w, QPoint point, std::initializer_list<int> msApart)
{
    settle();
    QWindow *window = w->window()->windowHandle();
    const QPoint at = window->mapFromGlobal(w->mapToGlobal(point));
    const int start = QTest::lastMouseTimestamp + QTest::mouseDoubleClickInterval;
    int last = start;
    for (const int ms : msApart) {
        send(window, at, QEvent::MouseButtonPress, start + ms);
        send(window, at, QEvent::MouseButtonRelease, start + ms + 30);
        last = start + ms + 30;
    }
    QTest::lastMouseTimestamp = last + QTest::mouseDoubleClickInterval;
}

// The same on the centre of w.
inline void clicks(QWidget *w, std::initializer_list<int> msApart)
{
    clicksAt(w, w->rect().center(), msApart);
}

// A double click on w: press, release, double click, release.
inline void doubleClick(QWidget *w)
{
    clicks(w, {0, 120});
}

// A click, then within the double-click interval a double click: Qt makes
// the second press a double click and the third a plain press.
inline void clickThenDoubleClick(QWidget *w)
{
    clicks(w, {0, 120, 240});
}

} // namespace pointer
