/*
 * Paints one side-list row by hand: first the background, then the icon, then the label. TapArea
 * delivers the taps, and the row does not make itself current on one; its owner does that through
 * setCurrent, which repaints.
 */
#include "features/dashboard/dash_tab_entry.h"

#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>

namespace {

constexpr qreal kRadius = 14;
constexpr qreal kPad = 14;
constexpr qreal kIcon = 20;
constexpr qreal kGap = 10;

} // namespace

DashTabEntry::DashTabEntry(DashTab tab, bool current, Action onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_tab(tab), m_current(current)
{
    setObjectName(QStringLiteral("tab-") + dashTabName(tab));
    setFixedHeight(46);
    // TabFocus accepts focus from the Tab key but not from a click.
    setFocusPolicy(Qt::TabFocus);
    setKeyTaps(true);
}

void DashTabEntry::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

void DashTabEntry::paintEvent(QPaintEvent *)
{
    const LauncherPalette &pal = *PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side puts the 1 px outline on pixel centres, so it is sharp and
    // not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_current) {
        p.setBrush(PaletteColor::withOpacity(pal.accent, 0.18));
        p.setPen(QPen(pal.accent, 1));
        p.drawRoundedRect(box, kRadius, kRadius);
    } else if (isHovered()) {
        p.setBrush(PaletteColor::withOpacity(pal.text, 0.05));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(box, kRadius, kRadius);
    }
    // Painter coordinates are not mirrored by Qt, so both boxes are placed by direction here. At
    // 204 wide the inner box runs from 14 to 190: left to right the icon takes 14 to 34 and the
    // label starts at 44; right to left the icon takes 170 to 190 and the label ends at 160.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = QRectF(rect()).adjusted(kPad, 0, -kPad, 0);
    const QRectF iconBox(rtl ? inner.right() - kIcon : inner.left(), 0, kIcon, height());
    Icons::paint(p, iconBox, dashTabIcon(m_tab), kIcon, m_current ? pal.accent : pal.textMuted);
    const QRectF textBox = rtl ? inner.adjusted(0, 0, -(kIcon + kGap), 0) : inner.adjusted(kIcon + kGap, 0, 0, 0);
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, textBox, dashTabLabel(m_tab), TextRole::tabLabel().withWeight(m_current ? 800 : 600),
                   m_current ? pal.text : pal.textMuted, opt);
}
