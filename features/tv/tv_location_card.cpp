/*
 * Paints a map card in layers: panel, generated map clipped to the panel's corners, a dark shade
 * over the lower half, then a pill at the top and the text lines at the bottom. The seed and the
 * subline are worked out once in the constructor, while the map is drawn afresh from seed, time
 * and accent on each repaint. Changes of the shared board time trigger those repaints.
 */
#include "features/tv/tv_location_card.h"

#include "features/tv/location_map_painter.h"
#include "features/tv/tv_panel.h"
#include "features/tv/tv_random.h"
#include "features/tv/tv_time.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

TvLocationCard::TvLocationCard(std::optional<GamenetPlace> place, const QString &name, const QString &gamenetId,
                               TvTime *time, qreal s, QWidget *parent)
    : QWidget(parent), m_seed(seedOf(place, gamenetId)), m_name(name), m_subline(sublineOf(place)), m_time(time),
      m_s(s)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_time)
        connect(m_time, &TvTime::changed, this, qOverload<>(&QWidget::update));
}

std::int64_t TvLocationCard::seedOf(const std::optional<GamenetPlace> &place, const QString &gamenetId)
{
    if (!place)
        return TvRandom::stableHash(gamenetId);
    // Rounding to thousandths of a degree gives the same seed for coordinates that differ only
    // below that. For lat 35.7 and lon 51.4 it is 35700 × 7919 + 51400 = 282759700; the 64-bit
    // casts keep the product from overflowing.
    return std::int64_t(std::llround(place->lat * 1000)) * 7919 + std::int64_t(std::llround(place->lon * 1000));
}

QString TvLocationCard::sublineOf(const std::optional<GamenetPlace> &place)
{
    if (!place)
        return QString();
    QStringList parts;
    // Trimming comes before the empty test, so a part of spaces only is dropped too and leaves no
    // stray separator.
    for (const QString &part : {place->city.trimmed(), place->address.trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" · "));
}

void TvLocationCard::paintEvent(QPaintEvent *)
{
    const PalettePtr palette = PaletteScope::of(this);
    const qreal s = m_s;
    const qreal margin = tvPanelGlowMargin(s);
    const QRectF box = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // With less than 8 px left inside the glow margin nothing is drawn, which also covers a card
    // not yet laid out, whose box would have a negative size.
    if (box.width() < 8 || box.height() < 8)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    TvPanelLook look;
    look.radius = 22;
    tvPanel(p, box, *palette, s, look);

    QPainterPath clip;
    // The same radius of 22 as the panel's, here scaled by hand, so the map does not spill over
    // the rounded corners.
    clip.addRoundedRect(box, 22 * s, 22 * s);
    p.save();
    p.setClipPath(clip);
    // From here to the restore the origin is the box's corner, which is why the map and the shade
    // use coordinates from 0. The pill and the text below use widget coordinates and need the
    // restore first.
    p.translate(box.topLeft());
    LocationMapPainter map{m_seed, m_time ? m_time->value() : 0.0, palette->accent};
    map.paint(p, box.size());
    // Runs from clear at half height to alpha 200 at the bottom edge, so the light text stays
    // readable over the map.
    QLinearGradient shade(0, box.height() / 2, 0, box.height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 200));
    p.fillRect(QRectF(0, box.height() / 2, box.width(), box.height() / 2), shade);
    p.restore();

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    KitText::Options line;
    line.direction = Qt::RightToLeft;
    line.align = Qt::AlignLeading | Qt::AlignVCenter;

    // The pill at the top start corner.
    const AppTextStyle pillStyle = appTextStyle(11 * s, Qt::white, 1.2, std::nullopt, {}, 700);
    const QString pillText = QStringLiteral("نقشهٔ تاورین");
    const QSizeF pillTextSize = KitText::measure(pillText, pillStyle);
    const qreal iconSize = 14 * s;
    // The 20 s are the gaps around icon and text: 8 + 4 + 8 from left to right, or 6 + 6 + 8 when
    // mirrored. Changing one of the offsets below means changing this sum.
    const QSizeF pillSize(pillTextSize.width() + iconSize + 20 * s, std::max(pillTextSize.height(), iconSize) + 8 * s);
    const qreal inset = 12 * s;
    const QRectF pill(rtl ? box.right() - inset - pillSize.width() : box.left() + inset, box.top() + inset,
                      pillSize.width(), pillSize.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const qreal iconX = rtl ? pill.right() - 8 * s - iconSize : pill.left() + 8 * s;
    Icons::paint(p, QRectF(iconX, pill.top(), iconSize, pill.height()), u"place", iconSize, palette->accent);
    const QRectF pillTextRect(rtl ? pill.left() + 6 * s : iconX + iconSize + 4 * s, pill.top(), pillTextSize.width(),
                              pill.height());
    KitText::paint(p, pillTextRect, pillText, pillStyle, Qt::white, line);

    // Along the bottom, from the last line up.
    const qreal pad = 16 * s;
    const qreal width = box.width() - 2 * pad;
    KitText::Options wrapped = line;
    wrapped.wrap = true;
    wrapped.maxLines = 2;
    wrapped.align = Qt::AlignLeading | Qt::AlignTop;
    const AppTextStyle here = appTextStyle(12 * s, palette->accent, 1.3, std::nullopt, {}, 800);
    const AppTextStyle nameStyle = appTextStyle(17 * s, Qt::white, 1.3, std::nullopt, {}, 900);
    const AppTextStyle subStyle = appTextStyle(11.5 * s, QColor(255, 255, 255, 190), 1.4, std::nullopt, {}, 500);
    // The bottom edge of the next block. Each block is placed to end here, then the edge moves up
    // by its height plus 2 s: at s = 1 and a box bottom of 300 it starts at 286, and a subline 16
    // high fills 270 to 286 and leaves 268.
    qreal bottom = box.bottom() - 14 * s;
    if (!m_subline.isEmpty()) {
        // Measured with the width, wrapping and two-line limit used for painting; otherwise the
        // height would not match the drawn text and the lines above would overlap it or drift
        // away.
        const qreal h = KitText::measure(m_subline, subStyle, width, true, 2).height();
        KitText::paint(p, QRectF(box.left() + pad, bottom - h, width, h), m_subline, subStyle, Qt::white, wrapped);
        bottom -= h + 2 * s;
    }
    const qreal nameH = KitText::measure(m_name, nameStyle, width, true, 2).height();
    KitText::paint(p, QRectF(box.left() + pad, bottom - nameH, width, nameH), m_name, nameStyle, Qt::white, wrapped);
    bottom -= nameH + 2 * s;
    // This line does not wrap, so the style's line height is enough and nothing is measured.
    const qreal hereH = here.lineHeight();
    KitText::paint(p, QRectF(box.left() + pad, bottom - hereH, width, hereH), QStringLiteral("ما اینجاییم"), here,
                   palette->accent, line);
}
