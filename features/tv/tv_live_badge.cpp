/*
 * Paints a pill with a pulsing dot at its start side and a fixed label beside it. Each change of
 * the shared board time schedules a repaint, and the paint derives the glow from that time alone,
 * so the badge keeps no animation state. The size hint and the paint use the same text style and
 * scale, which keeps the label inside the pill.
 */
#include "features/tv/tv_live_badge.h"

#include "features/tv/tv_time.h"
#include "ui/glass/blur.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/kit_text.h"

#include <QPainter>

#include <cmath>

namespace {

const QString kLive = QStringLiteral("زنده");

AppTextStyle liveStyle(qreal s)
{
    return appTextStyle(12 * s, Qt::white, 1.2, std::nullopt, {}, 900);
}

} // namespace

TvLiveBadge::TvLiveBadge(TvTime *time, qreal s, QWidget *parent) : QWidget(parent), m_time(time), m_s(s)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_time)
        connect(m_time, &TvTime::changed, this, qOverload<>(&QWidget::update));
}

double TvLiveBadge::pulseOf(double t)
{
    // Stays within 0 to 1 and repeats every 2π/4, about 1.57 s; at t = 0 it gives 0.5.
    return 0.5 + 0.5 * std::sin(4 * t);
}

QSize TvLiveBadge::sizeHint() const
{
    const QSizeF text = KitText::measure(kLive, liveStyle(m_s));
    // The paint keeps 18 s on the dot's side and 6 s on the other, so 34 s leaves the text 10 s to
    // spare. Rounding up avoids cutting off a fraction of a pixel.
    return QSize(int(std::ceil(text.width() + 34 * m_s)), int(std::ceil(text.height() + 10 * m_s)));
}

void TvLiveBadge::paintEvent(QPaintEvent *)
{
    const qreal s = m_s;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF pill(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFEF4444));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal dotR = 3.5 * s;
    const QPointF dot(rtl ? pill.right() - 12 * s : pill.left() + 12 * s, pill.center().y());
    // Without a time the glow rests at k = 0.5: opacity 0.65, alpha 166, blur 8 s.
    const double k = pulseOf(m_time ? m_time->value() : 0.0);
    const qreal sigma = Blur::sigmaOf((4 + 8 * k) * s);
    // The glow goes down first so that the solid dot lies on top of it.
    ShadowCache::paint(p, QRectF(dot.x() - dotR, dot.y() - dotR, 2 * dotR, 2 * dotR), dotR, sigma,
                       QColor(255, 255, 255, int(std::lround((0.4 + 0.5 * k) * 255))));
    p.setBrush(Qt::white);
    p.drawEllipse(dot, dotR, dotR);

    KitText::Options options;
    options.direction = Qt::RightToLeft;
    options.align = Qt::AlignCenter;
    // Mirrored so that the 18 s gap falls on the dot's side in both directions.
    const QRectF textRect = rtl ? QRectF(pill.left() + 6 * s, 0, pill.width() - 24 * s, pill.height())
                                : QRectF(pill.left() + 18 * s, 0, pill.width() - 24 * s, pill.height());
    KitText::paint(p, textRect, kLive, liveStyle(s), Qt::white, options);
}
