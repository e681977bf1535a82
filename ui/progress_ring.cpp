/*
 * Draws a faint full circle and over it a 100-degree arc that turns clockwise once a second,
 * driven by an endless animation that starts on show and stops on hide.
 */
#include "ui/progress_ring.h"

#include "ui/palette_scope.h"

#include <QPainter>

ProgressRing::ProgressRing(int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(1000);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ProgressRing::showEvent(QShowEvent *)
{
    m_spin.start();
}

void ProgressRing::hideEvent(QHideEvent *)
{
    m_spin.stop();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 2.5;
    // The pen reaches half its width, 1.25, past the outline, so this inset keeps the stroke
    // inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    p.setPen(QPen(PaletteColor::withOpacity(pal->accent, 0.18), stroke));
    p.drawEllipse(ring);
    QPen arc(pal->accent, stroke);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // drawArc() counts sixteenths of a degree, counter-clockwise from three o'clock. The value 0
    // starts at the top (90 degrees); 0.25 gives -1440 + 1440 = 0, a quarter turn clockwise.
    const int start = int(-m_spin.currentValue().toDouble() * 360 * 16);
    p.drawArc(ring, start + 90 * 16, -100 * 16);
}
