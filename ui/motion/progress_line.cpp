/*
 * Draws a track and a filled bar whose length follows an animated value. Setting a value only
 * moves the animation's target; each step of the animation repaints the widget, and painting reads
 * the value reached so far.
 */
#include "ui/motion/progress_line.h"

#include "ui/kit/palette_scope.h"
#include "ui/motion/animated_value.h"

#include <QPainter>

#include <algorithm>

ProgressLine::ProgressLine(int height, int glideMs, QWidget *parent) : QWidget(parent), m_height(height)
{
    // With a glide of 0, AnimatedValue jumps straight to the target.
    m_value = new AnimatedValue(this, glideMs, Curve::easeOut(), 0);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setValue(qreal value)
{
    m_value->animateTo(std::clamp<qreal>(value, 0, 1));
}

qreal ProgressLine::value() const
{
    // The value last set, even while the bar is still gliding towards it.
    return m_value->target();
}

qreal ProgressLine::shownValue() const
{
    return m_value->value();
}

QSize ProgressLine::sizeHint() const
{
    return QSize(120, m_height);
}

void ProgressLine::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal r = track.height() / 2;
    p.setBrush(pal->border);
    p.drawRoundedRect(track, r, r);
    const qreal w = track.width() * std::clamp<qreal>(m_value->value(), 0, 1);
    if (w <= 0)
        return;
    // The bar grows from the start edge.
    const QRectF bar = layoutDirection() == Qt::RightToLeft ? QRectF(track.right() - w, 0, w, track.height())
                                                            : QRectF(0, 0, w, track.height());
    p.setBrush(pal->accent);
    // A bar narrower than its height gets a smaller horizontal radius: at height 8 and width 4 it
    // is 2 rather than 4.
    p.drawRoundedRect(bar, std::min(r, w / 2), r);
}
