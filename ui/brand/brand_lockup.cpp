/*
 * Draws a logo beside two lines of text, the product name above the tagline. The logo is a child
 * widget that is moved on resize and on a change of layout direction, while the text is painted
 * directly by this widget. Size hint and painting share the same text styles and gap, so a change
 * to either must keep both in step.
 */
#include "ui/brand/brand_lockup.h"

#include "ui/brand/logo_mark.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

AppTextStyle nameStyle()
{
    return appTextStyle(16.8).withWeight(900).withHeight(1.15);
}

AppTextStyle taglineStyle()
{
    return appTextStyle(9.6).withWeight(600).withHeight(1.3);
}

} // namespace

BrandLockup::BrandLockup(int logoSize, QWidget *parent) : QWidget(parent), m_logoSize(logoSize)
{
    m_logo = new LogoMark(logoSize, this);
    // Fixed both ways, so layouts hold the widget at its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal BrandLockup::textWidth() const
{
    return std::max(KitText::measure(productName, nameStyle()).width(),
                    KitText::measure(tagline, taglineStyle()).width());
}

QSize BrandLockup::sizeHint() const
{
    const qreal textHeight = nameStyle().lineHeight() + taglineStyle().lineHeight();
    // The wider line sets the width and the taller of logo and text block the height; rounding up
    // keeps fractional text widths from being cut.
    return {m_logoSize + gap + int(std::ceil(textWidth())), int(std::ceil(std::max<qreal>(m_logoSize, textHeight)))};
}

void BrandLockup::placeLogo()
{
    // The logo sits at the start edge, vertically centred.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - m_logoSize : 0;
    m_logo->move(x, (height() - m_logoSize) / 2);
}

void BrandLockup::resizeEvent(QResizeEvent *)
{
    placeLogo();
}

void BrandLockup::changeEvent(QEvent *event)
{
    // A direction change need not bring a resize, so the logo would stay on the old side without
    // this.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeLogo();
    QWidget::changeEvent(event);
}

void BrandLockup::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());
    // Mirrors placeLogo: at width 200 with a logo of 40, right to left puts the logo at x = 160
    // and the text column at 0, ending one gap before it. A widget too narrow for both gets a
    // column of width 0, not a negative one.
    const qreal columnWidth = std::max<qreal>(0, width() - m_logoSize - gap);
    const qreal columnX = rtl ? 0 : m_logoSize + gap;
    const AppTextStyle name = nameStyle();
    const AppTextStyle tag = taglineStyle();
    // Centres both lines as one block, independently of the logo's height.
    const qreal top = (height() - name.lineHeight() - tag.lineHeight()) / 2;
    KitText::Options start;
    start.align = Qt::AlignLeading | Qt::AlignVCenter;
    start.direction = layoutDirection();
    KitText::paint(p, QRectF(columnX, top, columnWidth, name.lineHeight()), productName, name, pal->text, start);
    KitText::paint(p, QRectF(columnX, top + name.lineHeight(), columnWidth, tag.lineHeight()), tagline, tag,
                   pal->textMuted, start);
}
