#pragma once

#include "ui/glass/box_shadow.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

// Soft shadows of a widget's rounded rectangle, painted by a widget of their
// own laid as a sibling just beneath it: the widget and its children are never
// drawn again for them. It follows the widget's parent, place, size, stacking
// and visibility. The shadows are asked for at paint time, so they follow the
// palette; their picture is kept while the size, radius and shadows stay.
class OuterShadow : public QWidget
{
    Q_OBJECT

public:
    using Shadows = std::function<BoxShadows()>;

    OuterShadow(QWidget *target, qreal radius, Shadows shadows);
    ~OuterShadow() override;

    // The shadow laid under target, or null.
    static OuterShadow *of(const QWidget *target);

    QWidget *target() const { return m_target; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    // Shadows of this rectangle of the target (target coordinates); the whole
    // target when empty.
    void setBox(const QRectF &box);
    QRectF box() const { return m_box; }
    // Whether the shadows lie only outside the rounded rectangle (the default,
    // for translucent panels) or also under it.
    void setOutsideOnly(bool outside);
    // Moves and fades the shadows with the target (motion of the kit).
    void setShift(const QPointF &shift);
    void setOpacity(qreal opacity);
    QPointF shift() const { return m_shift; }
    qreal opacity() const { return m_opacity; }
    // The shadows changed (a new palette, say): repaint and re-measure.
    void refresh();

    // Pictures made so far, for tests.
    int picturesMade() const { return m_made; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the kept picture was made for.
    struct Key
    {
        QSizeF target;
        QRectF box;
        qreal dpr = 0;
        qreal radius = 0;
        bool outside = true;
        BoxShadows shadows;
        bool operator==(const Key &) const = default;
    };

    QRectF boxNow() const;
    // Where the shadows reach (target coordinates), with the shift or not.
    QRect reach(const BoxShadows &shadows, bool shifted) const;
    // Takes the target's parent, geometry, stacking and visibility.
    void follow();
    void paintShadows(QPainter &p, const Key &key) const;
    // The picture in bands around its empty middle (target coordinates).
    void makePicture(const Key &key, const QRect &area);

    QPointer<QWidget> m_target;
    qreal m_radius;
    Shadows m_shadows;
    QRectF m_box;
    bool m_outside = true;
    QPointF m_shift;
    qreal m_opacity = 1;
    // Where the shadows reach, relative to the target's corner.
    QRect m_area;

    struct Band
    {
        QRect rect;   // target coordinates
        QImage image;
    };
    Key m_key;
    bool m_valid = false;
    std::array<Band, 4> m_bands;
    int m_made = 0;
};
