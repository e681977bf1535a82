/*
 * Draws one sidebar entry and sizes it. Setters change the stored state. A paint gathers
 * everything that can alter the look into a Key, asks the picture store for the image of that Key,
 * and render() draws it from the Key alone, apart from the page's own icon and label, which are
 * fixed at construction. Selection is kept twice: as a flag that changes at once and as an
 * animated value that the drawing follows.
 */
#include "features/shell/nav_item.h"

#include "core/digits.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_mix_paint.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/motion/animated_value.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int kHeight = 46;
constexpr qreal kPad = 14;
constexpr qreal kIcon = 20;
constexpr qreal kGap = 12;
constexpr qreal kRadius = 14;
constexpr int kMotionMs = 180;

AppTextStyle badgeStyle()
{
    return TextRole::badge().withHeight(1.3);
}

} // namespace

NavItem::NavItem(Page page, bool selected, std::function<void()> onTap, int count, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_page(page), m_selected(selected), m_count(count)
{
    // Starts at the end value for the initial state, so an entry built as selected appears
    // selected without playing the motion.
    m_select = new AnimatedValue(this, kMotionMs, Curve::easeOut(), selected ? 1.0 : 0.0);
    setHoverMotion(kMotionMs, Curve::easeOut());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("nav-%1").arg(pageIndex(page)));
}

void NavItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // There is no update() here, unlike in setCount(): the repaint is left to the motion of
    // m_select.
    m_select->animateTo(selected ? 1 : 0);
}

void NavItem::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

qreal NavItem::selectedLook() const
{
    return m_select->value();
}

// The fixed parts add up to 100 px: 28 of padding, 20 of icon, 12 of gap and 40 for a badge. The
// narrowest badge takes 22 + 8 = 30 of those 40, so a label 60 px wide asks for 160 px with or
// without a count.
QSize NavItem::sizeHint() const
{
    const qreal text = KitText::measure(pageEntry(m_page).label, TextRole::tabLabel()).width();
    return QSize(int(std::ceil(2 * kPad + kIcon + kGap + text + 40)), kHeight);
}

// Room for the padded icon alone, 2 * 14 + 20 = 48 px; the label's width may shrink to 0 in
// render().
QSize NavItem::minimumSizeHint() const
{
    return QSize(int(2 * kPad + kIcon), kHeight);
}

void NavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPaletteMix(p, QRectF(QPointF(0, 0), QSizeF(size())), PaletteScope::of(this), devicePixelRatioF(), m_mixed,
                    [this](const PalettePtr &palette, qreal dpr) -> const QImage & { return pictureFor(palette, dpr); });
}

const QImage &NavItem::pictureFor(const PalettePtr &palette, qreal dpr)
{
    // Whatever render() reads that can change has to be a field here. A value left out would keep
    // showing the old picture after it changed.
    const Key key{palette, size(), dpr, layoutDirection(), m_select->value(), hoverLook(), m_count};
    return m_pictures.picture(key, (QSizeF(size()) * dpr).toSize(), dpr, [&](QImage &image) {
        // The corners outside the rounded fill, and the whole ground of an entry neither selected
        // nor hovered, must stay see-through.
        image.fill(Qt::transparent);
        QPainter ip(&image);
        render(ip, key);
    });
}

void NavItem::render(QPainter &p, const Key &key) const
{
    const LauncherPalette &pal = *key.palette;
    const qreal sel = key.selected;
    // The hover fill shows on entries that are not selected.
    const qreal hover = key.hover * (1 - sel);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(key.direction);
    // Half a pixel in on each side, the 1 px outline lies wholly inside the entry instead of being
    // cut at its edge.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(key.size)).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hover > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(PaletteColor::scaleOpacity(pal.panelStrong, hover));
        p.drawRoundedRect(box, kRadius, kRadius);
    }
    if (sel > 0) {
        QLinearGradient g(box.topRight(), box.topLeft());
        g.setColorAt(0, PaletteColor::withOpacity(pal.accent, 0.32 * sel));
        g.setColorAt(1, PaletteColor::withOpacity(pal.accentDeep, 0.12 * sel));
        p.setBrush(g);
        p.setPen(QPen(PaletteColor::withOpacity(pal.accent, 0.7 * sel), 1));
        p.drawRoundedRect(box, kRadius, kRadius);
    }

    const bool rtl = key.direction == Qt::RightToLeft;
    const qreal w = key.size.width();
    const qreal h = key.size.height();
    // Laid out from the start edge: icon, gap, label; the badge at the end.
    const auto span = [&](qreal from, qreal size) {
        // With w = 200, the icon (from 14, size 20) gets x = 14 left to right and x = 200 - 14 -
        // 20 = 166 right to left.
        return rtl ? QRectF(w - from - size, 0, size, h) : QRectF(from, 0, size, h);
    };
    const QColor iconColor = PaletteColor::lerp(pal.textMuted, pal.accent, sel);
    Icons::paint(p, span(kPad, kIcon), pageEntry(m_page).icon, kIcon, iconColor);

    qreal end = w - kPad;
    if (key.count > 0) {
        const QString digits = faDigits(key.count);
        const AppTextStyle style = badgeStyle();
        const qreal tw = KitText::measure(digits, style).width();
        // A digit 7 px wide would give 21, so the badge stays at 22; a text 16 px wide gives 30.
        const qreal bw = std::max<qreal>(22, tw + 14);
        const qreal bh = 20;
        const QRectF badge = span(w - kPad - bw, bw).adjusted(0, (h - bh) / 2, 0, -(h - bh) / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accent);
        p.drawRoundedRect(badge, 10, 10);
        KitText::Options centred;
        centred.align = Qt::AlignCenter;
        KitText::paint(p, badge, digits, style.withColor(pal.onAccent), pal.onAccent, centred);
        // The label stops 8 px before the badge. With w = 200 and a 22 px badge, end goes from 186
        // to 156, which leaves 156 - 46 = 110 px for the label.
        end -= bw + 8;
    }

    const qreal from = kPad + kIcon + kGap;
    const AppTextStyle label = TextRole::tabLabel().withWeight(sel >= 0.5 ? 800 : 600);
    const QColor labelColor = PaletteColor::lerp(pal.textMuted, pal.text, sel);
    KitText::paint(p, span(from, std::max<qreal>(0, end - from)), pageEntry(m_page).label, label.withColor(labelColor),
                   labelColor);
}
