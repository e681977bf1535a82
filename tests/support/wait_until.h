#pragma once

// Waiting in tests for what the event loop brings: QTRY_* report to QtTest,
// not to GoogleTest, so a wait that runs out there fails nothing here.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

// Runs the event loop until pred holds or ms have passed; answers pred.
template <typename Pred>
bool waitUntil(Pred pred, int ms = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // As QTest::qWait: objects deleted later go too (no event loop runs here).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}
