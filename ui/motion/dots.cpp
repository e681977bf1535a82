/*
 * Loops a cycle position from 0 to 1 and, on painting, derives each dot's height and opacity from
 * that position with a lag per dot. Each tick asks the owner to repaint, and the owner calls
 * paint().
 */
#include "ui/motion/dots.h"

#include "ui/motion/curve.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

Dots::Dots(QWidget *owner) : QObject(owner), m_owner(owner)
{
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.setDuration(periodMs);
    m_anim.setLoopCount(-1);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toDouble();
        if (m_owner)
            m_owner->update();
    });
    m_anim.start();
}

QSizeF Dots::size()
{
    return QSizeF(3 * (dotSize + 2 * dotSpace), dotSize);
}

void Dots::paint(QPainter &p, const QPointF &center, const QColor &color, Qt::LayoutDirection dir) const
{
    const QSizeF s = size();
    const qreal cell = dotSize + 2 * dotSpace;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // fmod keeps the sign, so a lagging dot can be negative: at m_t 0.1, dot 1 gets -0.06,
        // which wraps to 0.94.
        qreal phase = std::fmod(m_t - 0.16 * i, 1.0);
        if (phase < 0)
            phase += 1;
        // Rises in the first half and retraces the same way down in the second, so c is 0 at both
        // ends and 1 at phase 0.5.
        const qreal c = phase < 0.5 ? Curve::easeOut().transform(2 * phase) : Curve::easeIn().transform(2 - 2 * phase);
        const int slot = dir == Qt::RightToLeft ? 2 - i : i;
        const qreal x = center.x() - s.width() / 2 + slot * cell + cell / 2;
        const qreal y = center.y() - 6 * c;
        QColor fill = color;
        fill.setAlphaF(color.alphaF() * (0.55 + 0.45 * c));
        p.setBrush(fill);
        p.drawEllipse(QPointF(x, y), dotSize / 2, dotSize / 2);
    }
    p.restore();
}
