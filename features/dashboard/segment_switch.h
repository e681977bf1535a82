#pragma once

#include "ui/buttons/tap_area.h"

#include <QStringList>

#include <functional>

// A compact switch of a few segments in a rounded track, the chosen one
// filled with the accent, without check marks. A tap reports the segment's
// index (also of the chosen one); the owner passes the choice back with
// setIndex.
class SegmentSwitch : public TapArea
{
    Q_OBJECT

public:
    static constexpr int switchHeight = 30;

    SegmentSwitch(const QStringList &labels, int index, std::function<void(int)> onChosen = {},
                  QWidget *parent = nullptr);

    void setIndex(int index);
    int index() const { return m_index; }
    QStringList labels() const { return m_labels; }
    // Segment i in reading order (0 at the start edge).
    QRectF segmentRect(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool isTarget(const QPointF &at) const override { return segmentAt(at) >= 0; }
    void tapAt(const QPointF &at) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int segmentAt(const QPointF &at) const;
    qreal segmentWidth() const;

    QStringList m_labels;
    int m_index;
    std::function<void(int)> m_onChosen;
};
