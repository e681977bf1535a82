// The overlay: zone labels, device and desk tags, the guests' speech bubbles
// and, in pixel style, the vignette. Drawn at full resolution after the scene.
#include "features/iso/paint/iso_painter.h"

#include "core/iso/npc_kind.h"
#include "features/iso/paint/iso_layer.h"
#include "features/iso/paint/iso_text_cache.h"
#include "features/iso/paint/painter_save.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

QColor alpha(const QColor &c, double a)
{
    return IsoDraw::withAlpha(c, a);
}

// Nearly black with 22 % of the tag's colour, so white text stays readable on a bright colour too.
QColor tagFill(const QColor &c)
{
    return alpha(IsoDraw::lerp(QColor::fromRgba(0xFF0B0D14), c, 0.22), 0.94);
}

// Leaves its pen and brush set on p, which is why tagBody and paintBubble set their own again
// before they draw the pointer.
void roundRect(QPainter &p, const QRectF &r, qreal radius, const QBrush &fill, const QPen &pen = Qt::NoPen)
{
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// Shadow, fill, border and pointer of a tag in colour c.
void tagBody(QPainter &p, const QRectF &r, const QColor &c, qreal ax)
{
    roundRect(p, r.translated(0, 2.5), 11, alpha(Qt::black, 0.32));
    roundRect(p, r, 11, tagFill(c));
    roundRect(p, r, 11, Qt::NoBrush, QPen(c, 1.6));
    // ax is in the coordinates of r. The tags pass 0 because their rectangles are centred on the
    // sprite's origin.
    const QPointF tri[3] = {QPointF(ax - 5, r.bottom()), QPointF(ax + 5, r.bottom()), QPointF(ax, r.bottom() + 6)};
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(tri, 3);
}

} // namespace

void IsoPainter::paintOverlay(QPainter &p, const QSizeF &size)
{
    if (!m_in.scene)
        return;
    const IsoScene &scene = *m_in.scene;
    const QPointF o = origin(size);
    const double zoom = m_in.zoom;
    // The view in scene coordinates, the inverse of the translate and scale below, with 60 units
    // to spare on each side for tags whose item is just outside. Origin (400, 100), zoom 2 and
    // size 800 by 600 give left -260, top -110, width 520 and height 420.
    const QRectF V(-o.x() / zoom - 60, -o.y() / zoom - 60, size.width() / zoom + 120, size.height() / zoom + 120);
    {
        PainterSave guard(p);
        p.translate(o);
        p.scale(zoom, zoom);
        p.setRenderHint(QPainter::Antialiasing, true);
        if (m_in.showLabels) {
            for (const IsoPlaced &z : scene.ground) {
                if (z.label && !z.label->isEmpty())
                    paintZoneLabel(p, z);
            }
            for (const IsoPlaced &e : scene.placed) {
                // A device id comes before the kind, so a desk with a device gets the device tag.
                // An entry without a kind matches neither desk, as an empty optional equals no
                // value.
                if (e.deviceId) {
                    if (isVisible(e, V))
                        paintDeviceTag(p, e, visualOf(*e.deviceId), m_in.dimKeys.contains(e.key));
                } else if ((e.kind == ItemKind::cashier || e.kind == ItemKind::office) && isVisible(e, V)) {
                    paintDeskTag(p, e);
                }
            }
        }
        // Bubbles do not depend on showLabels, and they come last so that they cover labels and
        // tags.
        for (const auto &[anchor, frame] : m_bubbles)
            paintBubble(p, anchor, frame);
    }
    // Outside the scaled block, so this works in view pixels. For 800 by 600 the radius is 496:
    // clear up to about 273 from the centre, then darkening to 35 % black, which the corners at
    // distance 500 get in full.
    if (m_in.pixel) {
        PainterSave guard(p);
        const QPointF c(size.width() / 2, size.height() / 2);
        QRadialGradient g(c, 0.62 * std::max(size.width(), size.height()));
        g.setColorAt(0.55, Qt::transparent);
        g.setColorAt(1.0, QColor::fromRgba(0x59000000));
        p.fillRect(QRectF(QPointF(0, 0), size), g);
    }
}

// z.label must be set, as the caller has checked. The sprite is drawn around (0, 0) and moved by
// the translate, so zones with the same text share it. Anything new that alters the look has to go
// into the key.
void IsoPainter::paintZoneLabel(QPainter &p, const IsoPlaced &z)
{
    const QPointF c = isoProject((z.x0 + z.x1) / 2, (z.y0 + z.y1) / 2, 0.05);
    PainterSave guard(p);
    p.translate(c);
    drawSprite(p, spriteKey(5, 0, qHash(*z.label), 0), true, [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing, true);
        const auto text = IsoTextCache::textPainter(*z.label, alpha(Qt::white, 0.9), 15, 260, 1, 900);
        const QSizeF s(text->width() + 22, text->height() + 10);
        const QRectF r(QPointF(-s.width() / 2, -s.height() / 2), s);
        roundRect(q, r, 10, alpha(Qt::black, 0.38), QPen(alpha(QColor::fromRgba(0xFFF5D08A), 0.7), 1));
        text->draw(q, QPointF(-text->width() / 2, -text->height() / 2));
    }, true);
}

// The text and colour depend on nothing but the kind, so two sprites serve all desks.
void IsoPainter::paintDeskTag(QPainter &p, const IsoPlaced &e)
{
    const bool cashier = e.kind == ItemKind::cashier;
    const QPointF a = isoProject((e.x0 + e.x1) / 2, (e.y0 + e.y1) / 2, e.height + 0.5);
    PainterSave guard(p);
    p.translate(a);
    drawSprite(p, spriteKey(6, cashier ? 1 : 0, 0, 0), true, [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing, true);
        const QColor c = QColor::fromRgba(cashier ? 0xFF22C55E : 0xFFF59E0B);
        const auto text = IsoTextCache::textPainter(cashier ? QStringLiteral("صندوق") : QStringLiteral("مدیریت"),
                                                    Qt::white, 12.5);
        const QSizeF s(text->width() + 24, text->height() + 8);
        const QRectF r(QPointF(-s.width() / 2, -14 - s.height() / 2), s);
        tagBody(q, r, c, 0);
        text->draw(q, QPointF(r.center().x() - text->width() / 2, r.top() + 4));
    }, true);
}

// The unit separator between name and line keeps pairs apart in the hash: "A" with "B1" and "AB"
// with "1" would otherwise join to the same text.
void IsoPainter::paintDeviceTag(QPainter &p, const IsoPlaced &e, const DeviceVisual &v, bool dimmed)
{
    const QPointF a = isoProject((e.x0 + e.x1) / 2, (e.y0 + e.y1) / 2, e.height + 0.28);
    // The whole tag is kept as pixels per name, line, colour and badge; a
    // dimmed tag is the same pixels at 30 %.
    const QString text = v.tag ? v.name + QChar(0x1f) + *v.tag : v.name;
    PainterSave guard(p);
    p.translate(a);
    if (dimmed)
        p.setOpacity(p.opacity() * 0.3);
    // The last part of the key packs two flags, 2 for the alert and 1 for the second line, so each
    // mix of them has its own pixels.
    drawSprite(p, spriteKey(7, v.color, qHash(text), (v.alert ? 2 : 0) + (v.tag ? 1 : 0)), true, [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing, true);
        const auto name = IsoTextCache::textPainter(v.name, Qt::white, 12.5);
        const std::shared_ptr<const IsoText> tag =
            v.tag ? IsoTextCache::textPainter(*v.tag, alpha(Qt::white, 0.92), 11.5, 160, 1, 700) : nullptr;
        const double w = std::max(name->width(), tag ? tag->width() : 0.0);
        const double h = name->height() + (tag ? tag->height() + 1 : 0);
        const double badge = v.alert ? 16 : 0;
        // The bottom lies at -6 whatever the height, so the 6 high pointer from tagBody ends
        // exactly on the anchor. A name 60 wide and 18 high with a badge gives x from -49 to 49
        // and y from -32 to -6.
        const QRectF r(-(w + 22 + badge) / 2, -(h + 8) - 6, w + 22 + badge, h + 8);
        const QColor c = QColor::fromRgba(v.color);
        tagBody(q, r, c, 0);
        if (v.alert) {
            const auto bang =
                IsoTextCache::textPainter(QStringLiteral("!"), QColor::fromRgba(0xFFFBBF24), 12, 160, 1, 900);
            q.setPen(Qt::NoPen);
            q.setBrush(alpha(QColor::fromRgba(0xFFFBBF24), 0.2));
            q.drawEllipse(QPointF(r.left() + 14, r.top() + name->height() / 2 + 4), 6.5, 6.5);
            bang->draw(q, QPointF(r.left() + 14 - bang->width() / 2, r.top() + 4));
            // The badge circle ends 20.5 from the left edge, so the name starts at 27 instead of
            // being centred. The second line moves right by 8, half the badge's width.
            name->draw(q, QPointF(r.left() + 27, r.top() + 4));
        } else {
            name->draw(q, QPointF(r.center().x() - name->width() / 2, r.top() + 4));
        }
        if (tag)
            tag->draw(q, QPointF(r.center().x() - tag->width() / 2 + (v.alert ? 8 : 0), r.top() + 4 + name->height() + 1));
    }, true);
}

void IsoPainter::paintBubble(QPainter &p, const QPointF &a, const NpcFrame &f)
{
    const NpcInfo &info = NpcInfo::of(f.kind);
    const double pr = f.speechProgress;
    // Fades in over the first 8 % of the speech and out over the last 12 %: progress 0.04 gives
    // 0.5 and 0.97 gives 0.25.
    const double fade = std::clamp(std::min({pr / 0.08, (1 - pr) / 0.12, 1.0}), 0.0, 1.0);
    if (fade <= 0 || !f.speech)
        return;
    const QColor ic = QColor::fromRgba(info.color);
    const auto title = IsoTextCache::textPainter(info.name, ic, 11.5, 200, 1, 900);
    const auto line = IsoTextCache::textPainter(*f.speech, Qt::white, 12.5, 230, 3, 700);
    const double wb = std::max(title->width(), line->width()) + 22;
    const double hb = title->height() + line->height() + 12;
    // While faded the bubble sits up to 6 units higher, so it sinks into place and lifts off at
    // the end. At rest the pointer's tip is 5 above the anchor.
    const QRectF r(a.x() - wb / 2, a.y() - hb - 14 - (1 - fade) * 6, wb, hb);
    // The margin of 20 makes room for what goes past r: the shadow, the border and the pointer,
    // which reaches 9 below.
    IsoLayer::paint(p, r.adjusted(-20, -20, 20, 20), fade, [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing, true);
        roundRect(q, r.translated(0, 3), 14, alpha(Qt::black, 0.35));
        roundRect(q, r, 14, QColor::fromRgba(0xF2111827));
        roundRect(q, r, 14, Qt::NoBrush, QPen(ic, 1.6));
        // The pointer begins 1 inside the bubble to paint over the border there, so body and
        // pointer look like one shape.
        const QPointF tri[3] = {QPointF(a.x() - 7, r.bottom() - 1), QPointF(a.x() + 7, r.bottom() - 1),
                                QPointF(a.x(), r.bottom() + 9)};
        q.setPen(Qt::NoPen);
        q.setBrush(QColor::fromRgba(0xF2111827));
        q.drawPolygon(tri, 3);
        // Both lines are set against the right edge, with the padding of 11 that wb counts on each
        // side.
        title->draw(q, QPointF(r.right() - 11 - title->width(), r.top() + 5));
        line->draw(q, QPointF(r.right() - 11 - line->width(), r.top() + 5 + title->height() + 2));
    });
}
