/*
 * Paints a catalogue tile as a rounded box, a cached picture of its primitives and the label
 * beneath. The armed flag comes in through setArmed(), and the paint event combines it with the
 * hover strength kept by the tap area to choose fill and outline.
 */
#include "features/iso/iso_catalogue_tile.h"

#include "features/iso/iso_panel.h"
#include "features/iso/thumb_painter.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>

namespace {

const QSizeF kDrawing(88, 62);

} // namespace

IsoCatalogueTile::IsoCatalogueTile(const IsoFloorViewState::Spec &spec, Prims prims, Action onTap, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_spec(spec), m_prims(std::move(prims))
{
    setFixedSize(tileWidth, tileHeight);
    setToolTip(label());
}

void IsoCatalogueTile::setArmed(bool armed)
{
    if (m_armed == armed)
        return;
    m_armed = armed;
    update();
}

void IsoCatalogueTile::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal line = m_armed ? 2 : 1;
    // The pen is centred on the path, so the box is drawn in by half its width; the 2 px armed
    // outline then stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QColor fill = m_armed ? PaletteColor::withOpacity(pal->accent, 0.30) : IsoPanel::tileFill(*pal);
    if (!m_armed && hoverLook() > 0)
        fill = PaletteColor::alphaBlend(PaletteColor::withOpacity(pal->accent, 0.10 * hoverLook()), fill);
    p.setBrush(fill);
    p.setPen(QPen(m_armed ? pal->accent : PaletteColor::withOpacity(pal->text, 0.14), line));
    p.drawRoundedRect(box, 14, 14);

    // Kinds and models get different prefixes, so equal names cannot share a cached picture. A
    // spec with neither uses the key of the pc model.
    const QString key = m_spec.kind ? QStringLiteral("k:") + name(*m_spec.kind)
                                    : QStringLiteral("m:") + name(m_spec.model.value_or(DeviceModel::pc));
    const QImage drawing = ThumbPainter::cached(key, m_prims, kDrawing, devicePixelRatioF());
    p.drawImage(QPointF((width() - kDrawing.width()) / 2, 6), drawing);

    KitText::Options opt;
    opt.align = Qt::AlignHCenter | Qt::AlignVCenter;
    opt.direction = Qt::RightToLeft;
    // The label box runs from 6 + 62 = 68 for 96 - 62 - 10 = 24 px, which leaves 4 px below.
    KitText::paint(p, QRectF(6, 6 + kDrawing.height(), width() - 12, height() - kDrawing.height() - 10), label(),
                   TextRole::captionSmall().withWeight(700), pal->text, opt);
}
