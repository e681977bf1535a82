/*
 * Draws and measures a tappable tile with an icon box beside a title and a subtitle. The tile's
 * height depends on its width: the size hints, heightForWidth and paintEvent take their text
 * heights from textHeights, so the tile is painted with the wrapping it was measured with. A
 * changed text therefore announces new geometry as well as a repaint, while a changed danger flag
 * only repaints. Colours are looked up in the palette at each paint and not kept in the tile.
 */
#include "features/dashboard/action_tile.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kRadius = 18;
constexpr qreal kPad = 14;
constexpr qreal kBox = 40;
constexpr qreal kGap = 12;

AppTextStyle titleStyle()
{
    return appTextStyle(13.5).withWeight(800).withHeight(1.4);
}

AppTextStyle subtitleStyle()
{
    return appTextStyle(11.5).withHeight(1.45);
}

} // namespace

ActionTile::ActionTile(const QString &icon, const QString &title, const QString &subtitle, Action onTap, bool danger,
                       bool enabled, std::optional<ColorRef> color, QWidget *parent)
    : TapArea(std::move(onTap), parent), m_icon(icon), m_title(title), m_subtitle(subtitle), m_danger(danger),
      m_color(color)
{
    // Across, the tile may grow or shrink around its hint; in height it takes just what its width
    // calls for.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setActionRequired(true);
    // Tab reaches the tile, a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setKeyTaps(true);
    setEnabled(enabled);
}

void ActionTile::setTitle(const QString &title)
{
    if (title != m_title) {
        m_title = title;
        // A longer or shorter text may wrap to another number of lines, so the layout has to ask
        // for the height again.
        updateGeometry();
        update();
    }
}

void ActionTile::setSubtitle(const QString &subtitle)
{
    if (subtitle != m_subtitle) {
        m_subtitle = subtitle;
        updateGeometry();
        update();
    }
}

void ActionTile::setDanger(bool danger)
{
    if (danger != m_danger) {
        m_danger = danger;
        update();
    }
}

QColor ActionTile::color() const
{
    const PalettePtr pal = PaletteScope::of(this);
    // Danger wins even when a colour was given.
    if (m_danger)
        return pal->danger;
    return m_color ? m_color->resolve(*pal) : pal->accent;
}

std::pair<qreal, qreal> ActionTile::textHeights(qreal width) const
{
    // A tile narrower than its padding and icon box would give a negative text width, so at least
    // 1 px is measured.
    const qreal w = std::max<qreal>(1, width);
    // Wrapping with at most 2 lines must match the options in paintEvent, or the text would not
    // fit the height reserved here.
    return {KitText::measure(m_title, titleStyle(), w, true, 2).height(),
            m_subtitle.isEmpty() ? 0 : KitText::measure(m_subtitle, subtitleStyle(), w, true, 2).height()};
}

int ActionTile::heightForWidth(int width) const
{
    // At width 300 the text gets 300 - 28 - 40 - 12 = 220 px. The icon box sets a floor, so no
    // tile is lower than 28 + 40 = 68.
    const auto [title, sub] = textHeights(width - 2 * kPad - kBox - kGap);
    return int(std::ceil(2 * kPad + std::max(kBox, title + sub)));
}

QSize ActionTile::sizeHint() const
{
    // Both texts are measured on one line here, and the cap of 260 keeps a long one from asking
    // for more than 28 + 40 + 12 + 260 = 340 px; beyond that it wraps.
    const qreal text = std::max(KitText::measure(m_title, titleStyle()).width(),
                                KitText::measure(m_subtitle, subtitleStyle()).width());
    const int w = int(std::ceil(2 * kPad + kBox + kGap + std::min<qreal>(text, 260)));
    return QSize(w, heightForWidth(w));
}

QSize ActionTile::minimumSizeHint() const
{
    // Leaves 60 px for text, 140 px in all.
    const int w = int(2 * kPad + kBox + kGap + 60);
    return QSize(w, heightForWidth(w));
}

void ActionTile::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const QColor c = color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    const qreal hover = isTappable() ? hoverLook() : 0;
    p.setBrush(PaletteColor::withOpacity(c, 0.09 + 0.05 * hover + (isPressed() ? 0.05 : 0)));
    p.setPen(QPen(PaletteColor::withOpacity(c, 0.40 + 0.2 * hover), 1));
    // The half pixel inset keeps the whole 1 px outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (hasFocus() && isTappable()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(PaletteColor::withOpacity(c, 0.9), 2));
        // The focus ring lies 1 px further in than the outline, hence the radius smaller by 1.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1, kRadius - 1);
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal w = width();
    const qreal textW = std::max<qreal>(0, w - 2 * kPad - kBox - kGap);
    const auto [titleH, subH] = textHeights(textW);
    // The same sum as in heightForWidth, so at that height the content starts about kPad from the
    // top; in a taller tile it is centred.
    const qreal contentH = std::max(kBox, titleH + subH);
    const qreal top = (height() - contentH) / 2;
    const QRectF box(rtl ? w - kPad - kBox : kPad, top + (contentH - kBox) / 2, kBox, kBox);
    p.setPen(Qt::NoPen);
    p.setBrush(PaletteColor::withOpacity(c, 0.20));
    p.drawRoundedRect(box, 13, 13);
    Icons::paint(p, box, m_icon, 21, c);

    const qreal textLeft = rtl ? kPad : kPad + kBox + kGap;
    // Text shorter than the 40 px box is centred against it; taller text starts at top and the box
    // is centred instead.
    qreal y = top + (contentH - titleH - subH) / 2;
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignTop;
    opt.direction = layoutDirection();
    opt.wrap = true;
    opt.maxLines = 2;
    KitText::paint(p, QRectF(textLeft, y, textW, titleH), m_title, titleStyle(), pal->text, opt);
    y += titleH;
    if (!m_subtitle.isEmpty())
        KitText::paint(p, QRectF(textLeft, y, textW, subH), m_subtitle, subtitleStyle(), pal->textMuted, opt);
}
