/*
 * Draws a legend for a fixed set of statuses on a translucent pill, from the right edge to the
 * left. The widget sizes itself: setScale stores the scale and resizes to sizeAt, which measures
 * the labels in the same font size and weight as the paint, so the two have to change together.
 */
#include "features/tv/tv_map_legend.h"

#include "features/tv/tv_status.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

// In drawing order, so the first one stands furthest right.
constexpr TvStatus shown[] = {TvStatus::free, TvStatus::playing, TvStatus::endingSoon};

} // namespace

TvMapLegend::TvMapLegend(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TvMapLegend::setScale(qreal s)
{
    m_s = s;
    resize(sizeAt(s).toSize());
    update();
}

QSizeF TvMapLegend::sizeAt(qreal s)
{
    const AppTextStyle ts = appTextStyle(13 * s, std::nullopt, 1.2).withWeight(700);
    // At s = 1 with three labels 40 wide this gives 16 + 3 × (22 + 40 + 14) = 244.
    qreal w = 16 * s;
    for (TvStatus status : shown)
        w += 22 * s + KitText::measure(tvStatusLabel(status), ts).width() + 14 * s;
    return QSizeF(w, 36 * s);
}

void TvMapLegend::paintEvent(QPaintEvent *)
{
    try {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const PalettePtr pal = PaletteScope::of(this);
        const qreal s = m_s;
        const QRectF all(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(all, all.height() / 2, all.height() / 2);
        const AppTextStyle ts = appTextStyle(13 * s, pal->text, 1.2).withWeight(700);
        // x is the right edge of the current entry: the dot's centre lies 6 s to its left and the
        // label ends 16 s to its left.
        qreal x = all.right() - 12 * s;
        for (TvStatus status : shown) {
            const QColor c = tvStatusColor(status, *pal);
            const QPointF dot(x - 6 * s, all.center().y());
            QRadialGradient glow(dot, 10 * s);
            glow.setColorAt(0, PaletteColor::withOpacity(c, 0.7));
            glow.setColorAt(1, PaletteColor::withOpacity(c, 0));
            p.setBrush(glow);
            p.drawEllipse(dot, 10 * s, 10 * s);
            p.setBrush(c);
            p.drawEllipse(dot, 5 * s, 5 * s);
            const QString label = tvStatusLabel(status);
            // The 2 px keep rounding in the text layout from cutting the label.
            const qreal w = KitText::measure(label, ts).width() + 2;
            KitText::paint(p, QRectF(x - 16 * s - w, all.top(), w, all.height()), label, ts, pal->text);
            // Moves on by w + 30 s, which puts the next entry 14 s left of this label's end; at s
            // = 1 a label 40 wide takes 72.
            x -= 22 * s + w + 14 * s - 6 * s;
        }
    } catch (const std::exception &e) {
        qWarning("TvMapLegend: paint failed: %s", e.what());
    }
}
