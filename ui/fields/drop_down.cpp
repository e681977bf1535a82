/*
 * Paints a combo box's closed state by hand and leaves the list, selection and keyboard handling
 * to QComboBox. A choice by the user travels from the activated signal to the stored callback,
 * while the popup overrides track the open state that lights the border.
 */
#include "ui/fields/drop_down.h"

#include "core/safe_call.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kPad = 14;
constexpr qreal kRadius = 14;
constexpr qreal kArrow = 22;
constexpr int kHeight = 42;

AppTextStyle textStyle()
{
    return appTextStyle(13.5).withWeight(600).withHeight(1.3);
}

} // namespace

DropDown::DropDown(std::function<void(int index)> onChosen, QWidget *parent)
    : QComboBox(parent), m_onChosen(std::move(onChosen))
{
    setCursor(Qt::PointingHandCursor);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_onChosen) {
            // The copy keeps the running callback alive if it replaces itself through
            // setOnChosen().
            const std::function<void(int)> report = m_onChosen;
            callSafely("DropDown", report, index);
        }
    });
}

QSize DropDown::sizeHint() const
{
    qreal widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, KitText::measure(itemText(i), textStyle()).width());
    // Room for both pads, the arrow, a 6 px gap and the widest entry: a 100 px entry gives 28 + 22
    // + 6 + 100 = 156.
    return QSize(int(std::ceil(2 * kPad + kArrow + 6 + widest)), kHeight);
}

QSize DropDown::minimumSizeHint() const
{
    return QSize(int(2 * kPad + kArrow + 40), kHeight);
}

void DropDown::showPopup()
{
    // Set before the list opens, so the border stays lit even if the popup takes the focus away.
    m_open = true;
    update();
    QComboBox::showPopup();
}

void DropDown::hidePopup()
{
    QComboBox::hidePopup();
    m_open = false;
    update();
}

void DropDown::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = hasFocus() || m_open;
    const qreal w = lit ? 1.6 : 1.0;
    p.setBrush(pal->panel);
    p.setPen(QPen(lit ? pal->accent : pal->border, w));
    // Insetting by half the pen keeps the whole stroke inside the widget at both widths.
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), kRadius - w / 2, kRadius - w / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(kPad, 0, -kPad, 0);
    const QRectF arrow(rtl ? inner.left() : inner.right() - kArrow, 0, kArrow, height());
    Icons::paint(p, arrow, QStringLiteral("expand_more"), kArrow, pal->textMuted);
    // The text gives up the arrow's 22 px and the gap on whichever side the arrow sits.
    const QRectF text = rtl ? inner.adjusted(kArrow + 6, 0, 0, 0) : inner.adjusted(0, 0, -(kArrow + 6), 0);
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, text, currentText(), textStyle(), pal->text, opt);
}
