/*
 * Paints a share as a rounded fill over a full-width track, mirrored in right-to-left layouts.
 */
#include "features/dashboard/share_bar.h"

#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>

ShareBar::ShareBar(double share, ColorRef color, int height, QWidget *parent)
    : QWidget(parent), m_share(clampShare(share)), m_color(color)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double ShareBar::clampShare(double share)
{
    // The negated test also catches NaN, which fails every comparison and so ends up at 0.02.
    if (!(share >= 0.02))
        return 0.02;
    return std::min(share, 1.0);
}

void ShareBar::paintEvent(QPaintEvent *)
{
    const LauncherPalette &pal = *PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(pal.border);
    p.drawRoundedRect(QRectF(rect()), r, r);
    const qreal w = width() * m_share;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // At width 200 and share 0.25 the fill is 50 wide and starts at 0, or at 150 from right to
    // left.
    const QRectF fill(rtl ? width() - w : 0, 0, w, height());
    p.setBrush(m_color.resolve(pal));
    p.drawRoundedRect(fill, r, r);
}
