/*
 * Draws a turning arc that stretches and shrinks. The looping animation stores a cycle position
 * and asks for a repaint, and painting turns that position into arc angles. The loop runs from
 * show to hide, so a hidden spinner causes no ticks.
 */
#include "ui/motion/spinner.h"

#include "ui/kit/palette_scope.h"
#include "ui/motion/curve.h"

#include <QPainter>

#include <cmath>

Spinner::Spinner(int size, qreal stroke, ColorRef color, QWidget *parent)
    : QWidget(parent), m_stroke(stroke), m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_anim.setDuration(periodMs);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.setLoopCount(-1);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toDouble();
        update();
    });
}

void Spinner::setPhase(qreal t)
{
    m_t = t;
    update();
}

// Answers start and sweep in degrees, negative meaning clockwise as in Qt. At t = 0 the arc is (0,
// -18); at t = 0.5 the head is done and the tail still at 0, which gives (-270, -270).
std::pair<qreal, qreal> Spinner::arcAt(qreal t)
{
    // The head runs ahead in the first half and the tail catches up in the
    // second, while the whole arc turns one and a half times.
    const Curve ease = Curve::easeInOut();
    const qreal head = t < 0.5 ? ease.transform(t * 2) : 1.0;
    const qreal tail = t < 0.5 ? 0.0 : ease.transform((t - 0.5) * 2);
    const qreal minSweep = 18;
    const qreal maxSweep = 270;
    const qreal sweep = minSweep + (maxSweep - minSweep) * (head - tail);
    // The tail's share moves the start forward by as much as the sweep shrinks, so the arc
    // shortens from behind.
    const qreal start = -(t * 540 + tail * (maxSweep - minSweep));
    return {start, -sweep};
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color.resolve(*PaletteScope::of(this)), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The pen is centred on the path, so half the stroke would otherwise fall outside the widget.
    const qreal inset = m_stroke / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const auto [start, sweep] = arcAt(m_t);
    // drawArc() counts in sixteenths of a degree from three o'clock; the 90 moves the zero point
    // to twelve.
    p.drawArc(box, int(std::lround((90 + start) * 16)), int(std::lround(sweep * 16)));
}

void Spinner::showEvent(QShowEvent *event)
{
    m_anim.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_anim.stop();
    QWidget::hideEvent(event);
}
