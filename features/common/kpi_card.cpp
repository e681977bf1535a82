/*
 * Shows one figure as a card: a tinted icon box beside a column of label, value and optional sub
 * text. KpiCard is the glass panel with the padding, and KpiBody, the widget inside it, holds the
 * texts and paints the row. The card's setters and getters reach the body by a static_cast of
 * m_body, which holds because the constructor puts a KpiBody there. Measuring and painting take
 * their fonts from the same three style functions, so a change there reaches both.
 */
#include "features/common/kpi_card.h"

#include "ui/glass/box_layer.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/cached_picture.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal kBox = 46;
constexpr qreal kGap = 14;

AppTextStyle labelStyle()
{
    return TextRole::smallLabel().withHeight(1.2);
}

AppTextStyle valueStyle()
{
    return TextRole::bigFigure();
}

AppTextStyle subStyle()
{
    return TextRole::captionSmall().withHeight(1.3);
}

// The card's row, painted in one piece.
class KpiBody : public QWidget
{
public:
    KpiBody(const QString &icon, const QString &label, const QString &value, const QString &sub,
            std::optional<ColorRef> color, QWidget *parent)
        : QWidget(parent), icon(icon), label(label), value(value), sub(sub), color(color)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Written directly by KpiCard's setters, which must then ask for a new layout and a repaint
    // themselves.
    QString icon, label, value, sub;
    std::optional<ColorRef> color;

    // The icon's box, kept per colour and place within a pixel.
    struct BoxKey
    {
        QRgb fill = 0;
        QRgb line = 0;
        // How far the box lies past a whole pixel. In a body 77 px high the box starts at 15.5, so
        // it is drawn at 15 with 0.5 kept here.
        QPointF within;
        bool operator==(const BoxKey &) const = default;
    };
    CachedPicture<BoxKey> boxPicture;
    BoxLayer boxLayer;

    qreal columnHeight() const
    {
        // The 2 is the gap between label and value, which paintEvent adds again when it steps
        // down. An empty sub takes no line, so the other two are centred without it.
        return labelStyle().lineHeight() + 2 + valueStyle().lineHeight() + (sub.isEmpty() ? 0 : subStyle().lineHeight());
    }

    bool subIsWhole() const
    {
        // Compares the sub's natural width with the room beside the box: a body of 200 px leaves
        // 140.
        return KitText::measure(sub, subStyle()).width() <= width() - kBox - kGap;
    }

    // The factor that makes the value fit: with 140 px of room, a value 175 px wide gets 0.8, and
    // one that fits gets 1. The floor of 1 px keeps the factor above zero in a body narrower than
    // the box and gap.
    qreal valueScale() const
    {
        const qreal room = std::max<qreal>(1, width() - kBox - kGap);
        const qreal natural = KitText::measure(value, valueStyle()).width();
        return natural > room ? room / natural : 1.0;
    }

    QSize sizeHint() const override
    {
        // Asks for the full width of the widest text, rounded up, so that at this size the value
        // needs no shrinking.
        const qreal textW = std::max({KitText::measure(label, labelStyle()).width(),
                                      KitText::measure(value, valueStyle()).width(),
                                      KitText::measure(sub, subStyle()).width()});
        return QSize(int(std::ceil(kBox + kGap + textW)), int(std::ceil(std::max(kBox, columnHeight()))));
    }
    // 100 px wide, whatever the texts: below its natural width the value is scaled down.
    QSize minimumSizeHint() const override { return QSize(int(kBox + kGap + 40), sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        const QColor c = color ? color->resolve(*pal) : pal->accent;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF box(rtl ? width() - kBox : 0, (height() - kBox) / 2, kBox, kBox);
        const QColor fill = PaletteColor::withOpacity(c, 0.16);
        const QColor line = PaletteColor::withOpacity(c, 0.40);
        const qreal dpr = devicePixelRatioF();
        if (CachedPicture<BoxKey>::copiesOneToOne(p, dpr)) {
            // From kept coverage, laid on whole pixels.
            const QPointF at(std::floor(box.left()), std::floor(box.top()));
            const QRectF inner = box.translated(-at).adjusted(0.5, 0.5, -0.5, -0.5);
            // One pixel more than the box, because a box that starts at a fraction ends later: 0.5
            // + 46 still fits in 47.
            const QSize size(int(kBox) + 1, int(kBox) + 1);
            p.drawImage(at, boxPicture.picture({fill.rgba(), line.rgba(), box.topLeft() - at}, size, dpr,
                                               [&](QImage &image) {
                boxLayer.draw(image, {size, dpr, inner, 15, {}, {}, inner, 15, 1}, {fill, fill, line}, true);
            }));
        } else {
            // Draws the same shape directly, with the same radius of 15 and the half-pixel inset
            // that centres the 1 px line.
            p.setBrush(fill);
            p.setPen(QPen(line, 1));
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
        }
        Icons::paint(p, box, icon, 24, c);

        // Right to left, the text takes the left part and ends 14 px before the box; its width is
        // the same in both directions.
        const qreal left = rtl ? 0 : kBox + kGap;
        const qreal w = width() - kBox - kGap;
        qreal y = (height() - columnHeight()) / 2;
        KitText::Options start;
        start.align = Qt::AlignLeading | Qt::AlignVCenter;
        KitText::paint(p, QRectF(left, y, w, labelStyle().lineHeight()), label, labelStyle(), pal->textMuted, start);
        y += labelStyle().lineHeight() + 2;
        // The value shrinks as a whole when it is too wide, from its start edge.
        const qreal s = valueScale();
        const qreal natural = KitText::measure(value, valueStyle()).width();
        // The box has the value's natural width and may reach outside the column until it is
        // scaled about its start edge. Right to left with 140 px of room, a value of 175 runs from
        // -35 to 140, and scaling by 0.8 about 140 brings it to 0 to 140.
        const QRectF valueBox(rtl ? left + w - natural : left, y, natural, valueStyle().lineHeight());
        p.save();
        const QPointF anchor(rtl ? valueBox.right() : valueBox.left(), valueBox.center().y());
        p.translate(anchor);
        p.scale(s, s);
        p.translate(-anchor);
        KitText::Options whole = start;
        // Eliding is off because the scaling already makes the whole value fit.
        whole.elide = false;
        KitText::paint(p, valueBox.adjusted(-1, 0, 1, 0), value, valueStyle(), pal->text, whole);
        p.restore();
        // Steps by the unscaled line height, so the sub stays in place however much the value
        // shrinks.
        y += valueStyle().lineHeight();
        if (!sub.isEmpty())
            KitText::paint(p, QRectF(left, y, w, subStyle().lineHeight()), sub, subStyle(), pal->textMuted, start);
    }
};

} // namespace

KpiCard::KpiCard(const QString &icon, const QString &label, const QString &value, const QString &sub,
                 std::optional<ColorRef> color, QWidget *parent)
    : GlassPanel(parent)
{
    setRadius(22);
    setPadding(QMargins(18, 16, 18, 16));
    setStrong(false);
    setNoBlur(true);
    m_body = new KpiBody(icon, label, value, sub, color, this);
    contentLayout()->addWidget(m_body);
}

void KpiCard::setValue(const QString &value)
{
    static_cast<KpiBody *>(m_body)->value = value;
    // The width hint depends on the text, so the layout must ask again. The repaint is requested
    // separately, as the new text may leave the geometry unchanged.
    m_body->updateGeometry();
    m_body->update();
}

void KpiCard::setSub(const QString &sub)
{
    static_cast<KpiBody *>(m_body)->sub = sub;
    // Going between an empty and a filled sub also changes the height hint, by one line.
    m_body->updateGeometry();
    m_body->update();
}

QString KpiCard::value() const
{
    return static_cast<KpiBody *>(m_body)->value;
}

// Depends on the body's present width, so it means something only once the card has been laid out;
// the same holds for subIsWhole.
qreal KpiCard::valueScale() const
{
    return static_cast<KpiBody *>(m_body)->valueScale();
}

bool KpiCard::subIsWhole() const
{
    return static_cast<KpiBody *>(m_body)->subIsWhole();
}

QString KpiCard::label() const
{
    return static_cast<KpiBody *>(m_body)->label;
}

QString KpiCard::sub() const
{
    return static_cast<KpiBody *>(m_body)->sub;
}
