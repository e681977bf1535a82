/*
 * Draws a hint that times itself out. The constructor starts a one-shot timer, so the delay counts
 * from construction and not from the first show; its timeout starts the fade, and paintEvent draws
 * with the opacity the animation has reached.
 */
#include "features/tv/esc_hint.h"

#include "ui/kit/kit_text.h"
#include "ui/motion/animated_value.h"

#include <QPainter>

#include <cmath>

namespace {

const QString kText = QStringLiteral("برای خروج Esc را بزن");

AppTextStyle hintStyle()
{
    return appTextStyle(13, Qt::white, 1.3, std::nullopt, {}, 700);
}

} // namespace

EscHint::EscHint(QWidget *parent) : QWidget(parent), m_opacity(new AnimatedValue(this, kFadeMs, Curve::linear(), 1))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kShowMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Turns false as the fade begins, while the pill can still be seen; opacity() tells how
        // far the fade has come.
        m_visible = false;
        m_opacity->animateTo(0);
    });
    m_timer.start();
    resize(sizeHint());
}

qreal EscHint::opacity() const
{
    return m_opacity->value();
}

QSize EscHint::sizeHint() const
{
    const QSizeF text = KitText::measure(kText, hintStyle());
    // Leaves 14 pixels at each side and 7 above and below, rounded up so the text is not cut: a
    // text of 120.3 by 17 gives 149 by 31.
    return QSize(int(std::ceil(text.width() + 28)), int(std::ceil(text.height() + 14)));
}

void EscHint::paintEvent(QPaintEvent *)
{
    const qreal o = m_opacity->value();
    if (o <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(o);
    const QRectF pill(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 179));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    KitText::Options options;
    options.direction = Qt::RightToLeft;
    options.align = Qt::AlignCenter;
    KitText::paint(p, pill, kText, hintStyle(), Qt::white, options);
}
