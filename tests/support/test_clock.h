/*
 * Puts a settable value in the place of the program's time source, so time stands still until a
 * test sets or advances it; the destructor hands Clock an empty source.
 */
#pragma once

#include "base/clock.h"

#include <QDateTime>

// Holds the program's clock at a chosen instant for the life of the object.
class TestClock
{
public:
    explicit TestClock(const QDateTime &start) : TestClock(start.toMSecsSinceEpoch()) {}
    explicit TestClock(qint64 startMs) : m_ms(startMs)
    {
        // The source captures this and reads m_ms on each call, so later changes show at once. A
        // copy would leave the source tied to the first object, hence the deleted copying.
        Clock::setSource([this] { return m_ms; });
    }
    ~TestClock() { Clock::setSource({}); }
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    void setMs(qint64 ms) { m_ms = ms; }
    void set(const QDateTime &at) { m_ms = at.toMSecsSinceEpoch(); }
    void advanceSeconds(qint64 seconds) { m_ms += seconds * 1000; }
    void advanceMs(qint64 ms) { m_ms += ms; }
    qint64 ms() const { return m_ms; }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(m_ms); }

private:
    qint64 m_ms;
};
