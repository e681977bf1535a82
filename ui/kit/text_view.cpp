/*
 * Measures and paints one text through KitText, using the same style, wrap and line limit for both
 * so that the space requested fits what is drawn. Setters that affect the size go through
 * relayout(), while those that affect only colour, alignment or direction just repaint. The
 * palette is looked up at each paint, so no colour is cached here.
 */
#include "ui/kit/text_view.h"

#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <cmath>

TextView::TextView(const QString &text, const AppTextStyle &style, Role role, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style), m_role(role)
{
    m_options.align = Qt::AlignLeading | Qt::AlignVCenter;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextView::relayout()
{
    // Tells the parent layout that the size hints are stale; update() alone would repaint in the
    // old geometry.
    updateGeometry();
    update();
}

void TextView::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void TextView::setStyle(const AppTextStyle &style)
{
    m_style = style;
    relayout();
}

void TextView::setRole(Role role)
{
    m_role = role;
    update();
}

void TextView::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

// Wrapping makes the height depend on the width, so the size policy must announce it for layouts
// to call heightForWidth(). It also replaces the vertical alignment with top, so a different one
// has to be set after this call.
void TextView::setWrap(bool wrap)
{
    m_options.wrap = wrap;
    QSizePolicy policy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    if (wrap)
        m_options.align = (m_options.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    relayout();
}

void TextView::setAlignment(Qt::Alignment align)
{
    m_options.align = align;
    update();
}

void TextView::setDirection(Qt::LayoutDirection direction)
{
    m_options.direction = direction;
    update();
}

void TextView::setMaxTextWidth(qreal width)
{
    m_maxTextWidth = width;
    relayout();
}

void TextView::setMaxLines(int lines)
{
    m_options.maxLines = lines;
    relayout();
}

QSize TextView::sizeHint() const
{
    const QSizeF s = KitText::measure(m_text, m_style, m_maxTextWidth, m_options.wrap, m_options.maxLines);
    // Rounded up, since a fraction of a pixel cut off could elide or wrap the text.
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

QSize TextView::minimumSizeHint() const
{
    if (m_options.wrap)
        return QSize(0, int(std::ceil(m_style.lineHeight())));
    // One elided line may shrink to almost nothing.
    return QSize(0, int(std::ceil(m_style.lineHeight())));
}

int TextView::heightForWidth(int width) const
{
    // A width of 500 with a limit of 320 is measured at 320, the width paintEvent() wraps to.
    return int(std::ceil(
        KitText::measure(m_text, m_style, std::min<qreal>(width, m_maxTextWidth), true, m_options.maxLines).height()));
}

void TextView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PalettePtr pal = PaletteScope::of(this);
    // A fixed colour wins, then the style's own, then the palette role.
    const QColor color = m_color ? *m_color : m_style.color.value_or((*pal).*m_role);
    QRectF area = rect();
    if (m_options.wrap && area.width() > m_maxTextWidth) {
        // Keep the paragraph's width, centred or at the start edge.
        const qreal extra = area.width() - m_maxTextWidth;
        if (m_options.align & Qt::AlignHCenter)
            area.adjust(extra / 2, 0, -extra / 2, 0);
        else if (layoutDirection() == Qt::RightToLeft)
            area.adjust(extra, 0, 0, 0);
        else
            area.adjust(0, 0, -extra, 0);
    }
    AppTextStyle style = m_style;
    style.color = color;
    KitText::paint(p, area, m_text, style, color, m_options);
}
