/*
 * Paints one square colour choice whose look is fixed at construction, so a new choice needs new
 * swatches.
 */
#include "features/iso/iso_swatch.h"

#include "core/iso/item_prims.h"
#include "features/iso/iso_panel.h"
#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

IsoSwatch::IsoSwatch(int index, bool chosen, Action onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_index(index), m_chosen(chosen)
{
    setFixedSize(side, side);
}

void IsoSwatch::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal line = m_chosen ? 2.5 : 1;
    // Inset by half the pen, so either outline ends at the widget's edge: 2.5 leaves a box 17.5
    // wide in the 20.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    // Indexes 1 to 8 map to entries 0 to 7; the clamp turns 12 into entry 7 and a negative index
    // into entry 0.
    const QColor fill = m_index == 0 ? IsoPanel::tileFill(*pal)
                                     : QColor::fromRgba(itemPalette()[std::size_t(std::clamp(m_index, 1, 8) - 1)]);
    p.setBrush(fill);
    p.setPen(QPen(m_chosen ? pal->text : PaletteColor::withOpacity(pal->text, 0.25), line));
    p.drawRoundedRect(box, 6, 6);
    if (m_index == 0)
        Icons::paint(p, QRectF(rect()), u"auto_awesome", 14, pal->textMuted);
}
