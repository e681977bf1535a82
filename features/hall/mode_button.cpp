#include "features/hall/mode_button.h"

#include "core/safe_call.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kPad = 12;
constexpr qreal kIcon = 18;
constexpr qreal kGap = 6;
constexpr qreal kRadius = 12;
constexpr int kHeight = 36;

AppTextStyle labelStyle()
{
    return TextRole::chipLabel();
}

} // namespace

ModeButton::ModeButton(const QString &icon, const QString &label, bool selected, std::function<void()> onTap,
                       QWidget *parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_selected(selected), m_onTap(std::move(onTap))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ModeButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize ModeButton::sizeHint() const
{
    const qreal w = 2 * kPad + kIcon + kGap + KitText::measure(m_label, labelStyle()).width();
    return QSize(int(std::ceil(w)) + 2, kHeight);
}

void ModeButton::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal line = hasFocus() ? 1.6 : 1.0;
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    if (m_selected)
        p.setBrush(PaletteColor::withOpacity(pal->accent, 0.2));
    else if (m_hovered)
        p.setBrush(PaletteColor::withOpacity(pal->text, 0.05));
    else
        p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_selected || hasFocus() ? pal->accent : pal->border, line));
    p.drawRoundedRect(box, kRadius, kRadius);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(kPad, 0, -kPad, 0);
    const QRectF iconBox(rtl ? inner.right() - kIcon : inner.left(), 0, kIcon, height());
    Icons::paint(p, iconBox, m_icon, kIcon, m_selected ? pal->accent : pal->textMuted);
    const QRectF textBox = rtl ? inner.adjusted(0, 0, -(kIcon + kGap), 0) : inner.adjusted(kIcon + kGap, 0, 0, 0);
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, textBox.adjusted(-1, 0, 1, 0), m_label, labelStyle(), m_selected ? pal->accent : pal->text, opt);
}

void ModeButton::tap()
{
    if (!m_onTap)
        return;
    // The action may rebuild the owner: run a copy.
    const std::function<void()> action = m_onTap;
    callSafely("ModeButton", action);
}

void ModeButton::mousePressEvent(QMouseEvent *event)
{
    m_tap.press(event);
}

void ModeButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool hit = m_tap.release(event, rect().contains(event->position().toPoint()));
    if (hit)
        tap();
}

void ModeButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModeButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void ModeButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}
