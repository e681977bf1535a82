#pragma once

#include <QObject>

// A notifier of the board's animation time in seconds; painters that follow
// it repaint on each new value.
class TvTime : public QObject
{
    Q_OBJECT

public:
    explicit TvTime(QObject *parent = nullptr) : QObject(parent) {}

    double value() const { return m_value; }
    // Sets the time; a different value notifies.
    void publish(double seconds)
    {
        if (seconds == m_value)
            return;
        m_value = seconds;
        emit changed(seconds);
    }

signals:
    void changed(double seconds);

private:
    double m_value = 0;
};
