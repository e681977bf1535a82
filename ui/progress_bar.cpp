/*
 * Draws a rounded track and over it a bar whose length follows an AnimatedValue. setValue() gives
 * that object a clamped target, value() returns the target, and paintEvent() uses the value
 * reached so far.
 */
#include "ui/progress_bar.h"

#include "ui/animated_value.h"
#include "ui/palette_scope.h"

#include <QPainter>

#include <algorithm>

ProgressBar::ProgressBar(int glideMs, QWidget *parent) : QWidget(parent)
{
    m_value = new AnimatedValue(this, glideMs, Curve::easeOut(), 0);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setValue(qreal value)
{
    m_value->animateTo(std::clamp(value, 0.0, 1.0));
}

qreal ProgressBar::value() const
{
    return m_value->target();
}

qreal ProgressBar::shownValue() const
{
    return m_value->value();
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    // Half the height makes the ends round: a height of 8 gives a radius of 4.
    const qreal r = std::min(track.height() / 2, 8.0);
    p.setBrush(pal->border);
    p.drawRoundedRect(track, r, r);
    const qreal fill = std::clamp(m_value->value(), 0.0, 1.0) * track.width();
    if (fill <= 0)
        return;
    // The bar grows from the reading start.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a track 200 wide, a value of 0.25 fills 50, starting at 0 from left to right and at 150
    // from right to left.
    const QRectF bar(rtl ? track.right() - fill : track.left(), track.top(), fill, track.height());
    p.setBrush(pal->accent);
    // A very short bar takes half its length as horizontal radius: a fill of 3 gives 1.5.
    p.drawRoundedRect(bar, std::min(r, fill / 2), r);
}
