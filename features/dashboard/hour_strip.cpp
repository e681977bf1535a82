/*
 * Paints 24 equal cells across the widget's width and answers tooltips for them. The data always
 * passes through normalised(), so painting and event() can index m_seconds by hour without a
 * check. cellRect() and hourAt() are inverse mappings between hours and positions and must mirror
 * right-to-left layouts in the same way, or a tooltip would tell another hour than the cell under
 * the pointer. The tint is relative to the busiest hour, which is worked out again on each paint.
 */
#include "features/dashboard/hour_strip.h"

#include "core/digits.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHours = 24;
constexpr qreal kMargin = 1;
constexpr qreal kRadius = 5;

AppTextStyle labelStyle()
{
    return appTextStyle(10).withHeight(1.4);
}

// Cuts extra values and pads missing ones with 0: three values come back followed by 21 zeros.
QList<qint64> normalised(const QList<qint64> &seconds)
{
    QList<qint64> out = seconds.mid(0, kHours);
    while (out.size() < kHours)
        out.append(0);
    return out;
}

} // namespace

HourStrip::HourStrip(const QList<qint64> &seconds, ColorRef color, QWidget *parent)
    : QWidget(parent), m_seconds(normalised(seconds)), m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(false);
}

void HourStrip::setData(const QList<qint64> &seconds, ColorRef color)
{
    m_seconds = normalised(seconds);
    m_color = color;
    // A repaint is enough, since the size hints do not depend on the data.
    update();
}

QString HourStrip::tooltipText(int hour, qint64 seconds)
{
    const int next = (hour + 1) % kHours;
    // Whole minutes are cut, not rounded: 299 seconds read as 4 minutes. A negative count reads as
    // 0.
    return faDigits(hour) + QStringLiteral(":۰۰ تا ") + faDigits(next) + QStringLiteral(":۰۰، ")
        + faDigits(std::max<qint64>(0, seconds) / 60) + QStringLiteral(" دقیقه");
}

std::optional<double> HourStrip::cellOpacity(qint64 seconds, qint64 max)
{
    if (max <= 0 || seconds <= 0)
        return std::nullopt;
    // With a busiest hour of 3600 seconds, 900 seconds give 0.2 + 0.8 × 0.25 = 0.4. The base of
    // 0.2 keeps a barely used hour visible, and min() holds the result at 1.
    return 0.2 + 0.8 * std::min(1.0, double(seconds) / double(max));
}

QString HourStrip::hourLabel(int hour)
{
    switch (hour) {
    case 0:
    case 6:
    case 12:
    case 18:
    case 23:
        return faDigits(hour);
    default:
        return QString();
    }
}

qint64 HourStrip::maxSeconds() const
{
    // Starting from 0 means a day without play gives 0, for which cellOpacity() leaves every cell
    // faint.
    qint64 max = 0;
    for (qint64 s : m_seconds)
        max = std::max(max, s);
    return max;
}

QRectF HourStrip::cellRect(int hour) const
{
    if (hour < 0 || hour >= kHours)
        return {};
    const qreal cell = qreal(width()) / kHours;
    // At 480 px a cell is 20 px wide: hour 0 covers 1 to 19 left to right, and 461 to 479 right to
    // left.
    const int slot = layoutDirection() == Qt::RightToLeft ? kHours - 1 - hour : hour;
    return QRectF(slot * cell + kMargin, 0, cell - 2 * kMargin, cellHeight);
}

int HourStrip::hourAt(const QPointF &at) const
{
    if (at.y() < 0 || at.y() >= cellHeight || width() <= 0)
        return -1;
    const qreal cell = qreal(width()) / kHours;
    // floor() and not a plain cast: with 20 px cells x = -5 gives slot -1 and is rejected, where a
    // cast would cut -0.25 to 0. The margins count as part of their cell, so there are no dead
    // gaps between hours.
    const int slot = int(std::floor(at.x() / cell));
    if (slot < 0 || slot >= kHours)
        return -1;
    return layoutDirection() == Qt::RightToLeft ? kHours - 1 - slot : slot;
}

QSize HourStrip::sizeHint() const
{
    return QSize(24 * 20, int(std::ceil(cellHeight + labelGap + labelStyle().lineHeight())));
}

QSize HourStrip::minimumSizeHint() const
{
    return QSize(24 * 6, sizeHint().height());
}

void HourStrip::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor color = m_color.resolve(*pal);
    const QColor faint = PaletteColor::scaleOpacity(pal->border, 0.5);
    const qint64 max = maxSeconds();
    KitText::Options centred;
    centred.align = Qt::AlignCenter;
    centred.elide = false;
    const qreal labelTop = cellHeight + labelGap;
    for (int h = 0; h < kHours; ++h) {
        const QRectF cell = cellRect(h);
        const std::optional<double> opacity = cellOpacity(m_seconds[h], max);
        p.setBrush(opacity ? PaletteColor::scaleOpacity(color, *opacity) : faint);
        p.drawRoundedRect(cell, kRadius, kRadius);
        const QString label = hourLabel(h);
        // The box reaches 6 px past the cell on both sides, because a label can be wider than a
        // narrow cell; the neighbouring hours have no label to collide with.
        if (!label.isEmpty())
            KitText::paint(p, QRectF(cell.left() - 6, labelTop, cell.width() + 12, labelStyle().lineHeight()), label,
                           labelStyle(), pal->textMuted, centred);
    }
}

bool HourStrip::event(QEvent *event)
{
    // The text depends on the cell under the pointer, so it is made per event instead of with
    // setToolTip(). Passing the cell's rectangle makes Qt hide the tip once the pointer leaves
    // that cell.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int hour = hourAt(help->pos());
        if (hour < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tooltipText(hour, m_seconds[hour]), this,
                               cellRect(hour).toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}
