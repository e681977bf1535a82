#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// Draws a widget moved by an offset and at an opacity, as a whole (overlapping
// parts do not show through each other). The widget's own geometry and layout
// stay put; the moved picture may reach outside it.
class MotionEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit MotionEffect(QObject *parent = nullptr);

    QPointF offset() const { return m_offset; }
    qreal opacity() const { return m_opacity; }
    // Both changes repaint the widget; at no offset and full opacity the effect
    // switches itself off.
    void set(const QPointF &offset, qreal opacity);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QPointF m_offset;
    qreal m_opacity = 1;
};
