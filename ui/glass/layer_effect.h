#pragma once

#include "ui/glass/box_shadow.h"

#include <QGraphicsEffect>
#include <QMarginsF>

#include <functional>

// Draws a self-painting widget as a layer that may reach outside its
// rectangle: soft box shadows under it (from cached blurs), a scale about its
// centre, an opacity and a shift. The widget hands over its paint function,
// which is called with the transform set (crisp at any scale); children are
// never drawn through it, so the widget has none.
class LayerEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    using Paint = std::function<void(QPainter &)>;

    explicit LayerEffect(Paint paint, QObject *parent = nullptr);

    // Shadows of the rounded rectangle box (in widget coordinates; the whole
    // rectangle when box is empty) with corner radius radius.
    void setShadows(const BoxShadows &shadows, qreal radius, const QRectF &box = QRectF());
    void setScale(qreal scale);
    void setOpacity(qreal opacity);
    void setShift(const QPointF &shift);
    // Room the paint function may use outside the widget's rectangle.
    void setOverflow(const QMarginsF &margins);

    qreal scale() const { return m_scale; }
    qreal opacity() const { return m_opacity; }

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    QRectF boxIn(const QRectF &rect) const;

    Paint m_paint;
    BoxShadows m_shadows;
    qreal m_radius = 0;
    QRectF m_box;
    qreal m_scale = 1;
    qreal m_opacity = 1;
    QPointF m_shift;
    QMarginsF m_overflow;
};
