/*
 * Paints a row of equal tabs over a sliding highlight and reports taps by index. One animated
 * value holds the highlight's position, counted in tabs, and one value per tab holds its selected
 * look; setIndex starts them all and paintContent reads them. The layer effect and paintEvent both
 * draw through paintContent. tabRect is the common geometry of painting and hit testing, so the
 * two agree in both layout directions. A tap leaves the index alone until the owner calls
 * setIndex.
 */
#include "features/common/sliding_tabs.h"

#include "core/safe_call.h"
#include "ui/glass/blur.h"
#include "ui/glass/layer_effect.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/motion/animated_value.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kHeight = 48;
constexpr qreal kPad = 4;
constexpr qreal kIcon = 17;
constexpr qreal kGap = 6;

AppTextStyle tabStyle(int weight)
{
    return TextRole::tabLabel().withWeight(weight);
}

} // namespace

SlidingTabs::SlidingTabs(const QStringList &labels, const QStringList &icons, int index,
                         std::function<void(int)> onChanged, QWidget *parent)
    : TapArea({}, parent), m_labels(labels), m_icons(icons), m_index(index), m_onChanged(std::move(onChanged))
{
    // Starts at the given index, so nothing slides when the tabs first appear. The back easing
    // runs a little past its target before it settles.
    m_slide = new AnimatedValue(this, 380, Curve::easeOutBack(), index);
    // One value per label. The labels don't change after construction, which is why the same index
    // serves both lists elsewhere.
    for (int i = 0; i < m_labels.size(); ++i)
        m_selected.push_back(new AnimatedValue(this, 250, Curve::linear(), i == index ? 1.0 : 0.0));
    // The highlight's shadow may fall below the track.
    m_effect = new LayerEffect([this](QPainter &p) { paintContent(p); }, this);
    // The shadow lies 5 px lower than the highlight and has a blur of 16; larger values there need
    // larger margins here.
    m_effect->setOverflow(QMarginsF(30, 30, 30, 30));
    setGraphicsEffect(m_effect);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Expects the index of an existing tab. It doesn't call the owner's function, so the owner can use
// it while handling a report without starting a loop.
void SlidingTabs::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    m_slide->animateTo(index);
    for (int i = 0; i < int(m_selected.size()); ++i)
        m_selected[std::size_t(i)]->animateTo(i == index ? 1.0 : 0.0);
}

// All tabs get the room of the widest one, measured in the heavier weight so that a selection
// doesn't change the size. With a widest label of 60 and three tabs: (60 + 17 + 6 + 24) * 3 + 8 =
// 329.
QSize SlidingTabs::sizeHint() const
{
    qreal widest = 0;
    for (int i = 0; i < m_labels.size(); ++i)
        widest = std::max(widest, KitText::measure(m_labels[i], tabStyle(800)).width() + kIcon + kGap + 24);
    return QSize(int(std::ceil(widest * m_labels.size() + 2 * kPad)), kHeight);
}

QSize SlidingTabs::minimumSizeHint() const
{
    return QSize(int(2 * kPad + 40 * m_labels.size()), kHeight);
}

// A width of 308 with three tabs leaves 300 inside the padding, 100 for each. Tab 0 then starts at
// x = 4 from left to right and at 204 from right to left. Counting at least one tab avoids a
// division by zero when there are no labels.
QRectF SlidingTabs::tabRect(int i) const
{
    const int n = std::max<int>(1, int(m_labels.size()));
    const QRectF inner = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
    const qreal w = inner.width() / n;
    // Reading order: the first tab at the start edge.
    const qreal x = layoutDirection() == Qt::RightToLeft ? inner.right() - (i + 1) * w : inner.left() + i * w;
    return QRectF(x, inner.top(), w, inner.height());
}

// Returns -1 when no tab is hit, which isTarget turns into "not a target".
int SlidingTabs::tabAt(const QPointF &pos) const
{
    for (int i = 0; i < m_labels.size(); ++i) {
        // The whole tab column takes hits, the track's padding included.
        QRectF r = tabRect(i);
        r.setTop(0);
        r.setBottom(height());
        // The outer tabs also cover the padding at the two ends of the track.
        if (i == 0 || i == m_labels.size() - 1)
            r.adjust(-kPad, 0, kPad, 0);
        if (r.contains(pos))
            return i;
    }
    return -1;
}

void SlidingTabs::tapAt(const QPointF &at)
{
    const int i = tabAt(at);
    // The owner may replace the report or delete the tabs: call a copy.
    const std::function<void(int)> report = m_onChanged;
    if (report)
        callSafely("SlidingTabs", report, i);
}

// tabRect mirrors with the direction, so the tabs have to be drawn again.
void SlidingTabs::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    TapArea::changeEvent(event);
}

void SlidingTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintContent(p);
}

void SlidingTabs::paintContent(QPainter &p)
{
    const PalettePtr pal = PaletteScope::of(this);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(pal->panel);
    p.setPen(QPen(pal->border, 1));
    p.drawRoundedRect(track, 16, 16);

    if (!m_labels.isEmpty()) {
        // The highlight between tabs while it slides.
        const qreal pos = m_slide->value();
        const QRectF first = tabRect(0);
        // Negative from right to left, so the same formula moves the highlight the right way. A
        // single tab has no neighbour to measure against and gets 0.
        const qreal step = m_labels.size() > 1 ? tabRect(1).left() - first.left() : 0;
        const QRectF highlight = first.translated(step * pos, 0);
        ShadowCache::paint(p, highlight.translated(0, 5), 12, Blur::sigmaOf(16), PaletteColor::withOpacity(pal->accent, 0.35));
        p.setPen(Qt::NoPen);
        p.setBrush(pal->accentGradient(highlight));
        p.drawRoundedRect(highlight, 12, 12);
    }

    for (int i = 0; i < m_labels.size(); ++i) {
        // Kept within 0 to 1 for the colour blend.
        const qreal s = std::clamp(m_selected[std::size_t(i)]->value(), 0.0, 1.0);
        const QColor ink = PaletteColor::lerp(pal->textMuted, pal->onAccent, s);
        // The weight can't blend like the colour and switches at the halfway point, so the text is
        // measured below in the weight it is drawn in.
        const AppTextStyle style = tabStyle(s >= 0.5 ? 800 : 600);
        const QRectF tab = tabRect(i);
        // A long label is held to the tab: one 100 wide leaves 100 - 17 - 6 - 8 = 69 for the text.
        const qreal textW = std::min(KitText::measure(m_labels[i], style).width(), tab.width() - kIcon - kGap - 8);
        const qreal contentW = kIcon + kGap + textW;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Icon and text are centred as one group, and the icon leads in reading order.
        const qreal left = tab.center().x() - contentW / 2;
        const QRectF iconBox(rtl ? left + contentW - kIcon : left, tab.top(), kIcon, tab.height());
        const QRectF textBox(rtl ? left : left + kIcon + kGap, tab.top(), textW, tab.height());
        // value() gives an empty name when there are fewer icons than labels, where an index would
        // be out of range; the icon's space stays reserved.
        Icons::paint(p, iconBox, m_icons.value(i), kIcon, ink);
        KitText::Options opt;
        opt.align = Qt::AlignHCenter | Qt::AlignVCenter;
        KitText::paint(p, textBox.adjusted(-1, 0, 1, 0), m_labels[i], style, ink, opt);
    }
    p.restore();
}
