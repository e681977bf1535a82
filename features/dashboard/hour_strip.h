#pragma once

#include "ui/kit/color_ref.h"

#include <QList>
#include <QWidget>

// The day's 24 hours as a heat strip: one rounded cell per hour in reading
// order (hour 0 at the start edge), tinted by the hour's share of the
// busiest hour, faint when the hour had nothing; under it the hours 0, 6,
// 12, 18 and 23. Each cell's tooltip tells its hour and its minutes.
class HourStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cellHeight = 34;
    static constexpr int labelGap = 4;

    // seconds: 24 values, index = hour of the day (missing hours count as 0).
    HourStrip(const QList<qint64> &seconds, ColorRef color, QWidget *parent = nullptr);

    void setData(const QList<qint64> &seconds, ColorRef color);
    const QList<qint64> &seconds() const { return m_seconds; }

    // «۲۳:۰۰ تا ۰:۰۰، ۴ دقیقه»: the hour, the next one and the whole minutes.
    static QString tooltipText(int hour, qint64 seconds);
    // The cell's opacity of the colour: 0.2 + 0.8 × seconds / max; none
    // (the faint border colour) when the hour or the max is not above 0.
    static std::optional<double> cellOpacity(qint64 seconds, qint64 max);
    // «۰», «۶», «۱۲», «۱۸», «۲۳» and empty for the other hours.
    static QString hourLabel(int hour);
    // Where hour h's cell lies at the present width.
    QRectF cellRect(int hour) const;
    // The hour whose cell holds the point, or -1.
    int hourAt(const QPointF &at) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    qint64 maxSeconds() const;

    QList<qint64> m_seconds;
    ColorRef m_color;
};
