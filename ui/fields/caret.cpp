/*
 * Runs an endless animation that sets the bar's opacity and asks the owner to repaint; the bar
 * appears when the owner's painting calls paint().
 */
#include "ui/fields/caret.h"

#include <QPainter>
#include <QWidget>

Caret::Caret(QWidget *owner) : QObject(owner), m_owner(owner)
{
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.setDuration(2 * halfPeriodMs);
    m_anim.setLoopCount(-1);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toDouble();
        // Folds the 0..1 run into a rise and a fall: 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 0.5
        // again.
        m_opacity = t < 0.5 ? 2 * t : 2 - 2 * t;
        if (m_owner)
            m_owner->update();
    });
    m_anim.start();
}

void Caret::paint(QPainter &p, const QPointF &center, const QColor &color) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(p.opacity() * m_opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(center.x() - 1, center.y() - 13, 2, 26), 1, 1);
    p.restore();
}
