/*
 * Keeps the look of one code box and paints it on request, without being a widget itself.
 * setState() compares old and new content, starts a swap if they differ and moves the look values
 * toward their targets; paint() then reads those values and draws glow, box, outgoing item and
 * incoming item in that order. The owner supplies the rectangle and the palette, and is also the
 * parent of the animated values.
 */
#include "ui/fields/otp_cell.h"

#include "ui/fields/caret.h"
#include "ui/glass/blur.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/motion/animated_value.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {
constexpr qreal kRadius = 16;
}

OtpCell::OtpCell(QWidget *owner) : QObject(owner), m_owner(owner)
{
    m_activeLook = new AnimatedValue(owner, 220, Curve::easeOutBack(), 0.0);
    m_filledLook = new AnimatedValue(owner, 220, Curve::easeOutBack(), 0.0);
    m_scale = new AnimatedValue(owner, 220, Curve::easeOutBack(), 1.0);
    m_swap = new AnimatedValue(owner, 200, Curve::linear(), 1.0);
}

// A digit takes precedence over the caret, so an active cell that is filled shows its digit.
OtpCell::Content OtpCell::content() const
{
    if (!m_digit.isEmpty())
        return Content::digit;
    return m_active ? Content::caret : Content::none;
}

void OtpCell::setState(const QString &digit, bool active, bool filled)
{
    const Content before = content();
    const QString beforeDigit = m_digit;
    m_digit = digit;
    m_active = active;
    m_filled = filled;
    const Content now = content();
    // Replacing one digit by another counts as a swap too, while repeating the same state leaves a
    // running swap alone.
    if (now != before || (now == Content::digit && digit != beforeDigit)) {
        m_previous = before;
        m_previousDigit = beforeDigit;
        m_shown = now;
        m_swap->jumpTo(0);
        m_swap->animateTo(1);
    }
    // The caret lives while it is on screen.
    if (now == Content::caret && !m_caret) {
        m_caret = new Caret(m_owner);
    } else if (now != Content::caret && m_caret) {
        delete m_caret;
        m_caret = nullptr;
    }
    m_activeLook->animateTo(active ? 1 : 0);
    m_filledLook->animateTo(filled ? 1 : 0);
    // The last cell of a full code is active and filled at once, and stays at normal size.
    m_scale->animateTo(active && !filled ? 1.06 : 1.0);
}

void OtpCell::paint(QPainter &p, const QRectF &rect) const
{
    const PalettePtr pal = PaletteScope::of(m_owner);
    const qreal a = std::clamp(m_activeLook->value(), 0.0, 1.0);
    const qreal f = std::clamp(m_filledLook->value(), 0.0, 1.0);
    // Not clamped, unlike the two above, so the overshoot of easeOutBack shows as a small bounce.
    const qreal s = m_scale->value();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect.center();
    p.translate(c);
    p.scale(s, s);
    p.translate(-c);
    if (a > 0)
        ShadowCache::paint(p, rect.adjusted(2, 2, -2, -2), kRadius - 2, Blur::sigmaOf(20),
                           PaletteColor::withOpacity(pal->accent, 0.28 * a));
    // Border: plain -> filled (accent 50 %, 1.2 px) -> active (accent, 1.8 px).
    const QColor idle = PaletteColor::lerp(pal->border, PaletteColor::withOpacity(pal->accent, 0.5), f);
    const QColor border = PaletteColor::lerp(idle, pal->accent, a);
    const qreal width = 1.2 + 0.6 * a;
    const QRectF box = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.setBrush(PaletteColor::lerp(pal->panel, pal->panelStrong, f));
    p.setPen(QPen(border, width));
    p.drawRoundedRect(box, kRadius - width / 2, kRadius - width / 2);

    const qreal t = std::clamp(m_swap->value(), 0.0, 1.0);
    // Both items overlap during the swap: at t = 0.25 the old one has 75 % opacity and the new one
    // 25 %.
    if (t < 1)
        paintItem(p, rect, m_previous, m_previousDigit, 1 - t);
    paintItem(p, rect, m_shown, m_digit, t);
    p.restore();
}

void OtpCell::paintItem(QPainter &p, const QRectF &rect, Content content, const QString &digit, qreal t) const
{
    // Leaving at zero also avoids painting with a scale of 0.
    if (content == Content::none || t <= 0)
        return;
    const PalettePtr pal = PaletteScope::of(m_owner);
    const qreal s = Curve::easeOutBack().transform(t);
    const QPointF c = rect.center();
    p.save();
    p.setOpacity(p.opacity() * t);
    p.translate(c);
    p.scale(s, s);
    p.translate(-c);
    // setState() deletes the caret as soon as it is replaced, so an outgoing caret has nothing to
    // draw and the pointer is checked first.
    if (content == Content::digit) {
        KitText::Options opt;
        opt.align = Qt::AlignCenter;
        opt.direction = Qt::LeftToRight;
        KitText::paint(p, rect, digit, appTextStyle(26).withWeight(800).withHeight(1.1), pal->text, opt);
    } else if (m_caret) {
        m_caret->paint(p, c, pal->accent);
    }
    p.restore();
}
