#pragma once

#include "core/live_sync.h"

#include <QWidget>

class FloorController;
class TvTime;

// The TV board's row of three cards: free PCs, free consoles and the number
// of people playing now, each around a ring gauge.
class TvAvailabilityRow : public QWidget
{
    Q_OBJECT

public:
    struct Figures
    {
        LiveCounts counts;
        // Open sessions that are active (paused ones do not count).
        int playing = 0;
    };
    // What one free/total card shows.
    struct Card
    {
        bool full = false;
        // "—" without devices, "پر است" when full, else the free count.
        QString value;
        // "آزاد از N" when there are devices and some are free, else empty.
        QString rest;
        // The ring's fraction, 0 without devices.
        double fraction = 0;
    };

    TvAvailabilityRow(TvTime &slowTime, QWidget *parent = nullptr);

    static Figures figuresOf(const FloorController &floor);
    static Card cardOf(int free, int total);
    // playing / all devices, not held to 1; 0 without devices.
    static double playingFraction(const Figures &f);

    void setFigures(const Figures &figures, qreal s);
    const Figures &figures() const { return m_figures; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCard(QPainter &p, const QRectF &box, const QString &icon, const QString &label, const QString &value,
                   const QString &rest, const QColor &color, double fraction);

    TvTime &m_slowTime;
    Figures m_figures;
    qreal m_s = 1;
};
