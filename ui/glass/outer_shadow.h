#pragma once

#include "ui/glass/box_shadow.h"
#include "ui/glass/rounded_corners.h"

#include <QGraphicsEffect>
#include <QImage>

#include <functional>

// Shadows of a widget's rounded rectangle painted only outside it, under the
// widget and its children. The shadows are asked for at paint time, so they
// follow the palette.
//
// The effect's parent must be the widget it is set on. The widget and its
// children are drawn into a picture kept from frame to frame (only the part
// to repaint is drawn again), clipped to the rounded rectangle when asked,
// then copied into place moved and faded as a whole.
class OuterShadow : public QGraphicsEffect
{
    Q_OBJECT

public:
    using Shadows = std::function<BoxShadows()>;

    OuterShadow(qreal radius, Shadows shadows, QObject *parent = nullptr);

    void setRadius(qreal radius);
    // Moves and fades the widget with its shadows (motion of the kit).
    void setShift(const QPointF &shift);
    void setOpacity(qreal opacity);
    QPointF shift() const { return m_shift; }
    qreal opacity() const { return m_opacity; }
    // The shadows changed (a new palette, say): repaint and re-measure.
    void refresh();
    // Clips the widget and its children to the rounded rectangle.
    void setClipToShape(bool clip);

    // The widget's own background: it fills a part (widget coordinates) of
    // the kept picture (premultiplied, at the picture's pixel ratio) before
    // the children are drawn over it, instead of the part being cleared and
    // the widget painting it. While it does, the widget paints nothing itself.
    using Background = std::function<void(QImage &picture, const QRect &part)>;
    void setBackground(Background background);
    // True while the effect draws the widget and fills its background itself.
    bool paintsBackground() const { return m_paintingBackground; }

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    qreal m_radius;
    Shadows m_shadows;
    QPointF m_shift;
    qreal m_opacity = 1;
    bool m_clip = false;
    Background m_background;
    bool m_paintingBackground = false;
    QImage m_picture;
    RoundedCorners m_corners;
};
