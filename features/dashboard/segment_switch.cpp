/*
 * Paints a row of equal segments in a pill and reports which one was tapped. A tap only calls the
 * callback and leaves m_index alone; the highlight moves when the owner answers with setIndex,
 * which in turn doesn't call back. Painting and hit testing share segmentRect, so both follow the
 * layout direction.
 */
#include "features/dashboard/segment_switch.h"

#include "core/safe_call.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPad = 3;
constexpr qreal kSidePad = 12;

AppTextStyle labelStyle(bool chosen)
{
    return appTextStyle(12).withWeight(chosen ? 800 : 600).withHeight(1.3);
}

} // namespace

SegmentSwitch::SegmentSwitch(const QStringList &labels, int index, std::function<void(int)> onChosen,
                             QWidget *parent)
    : TapArea({}, parent), m_labels(labels), m_index(index), m_onChosen(std::move(onChosen))
{
    setFixedHeight(switchHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void SegmentSwitch::setIndex(int index)
{
    if (index != m_index) {
        m_index = index;
        update();
    }
}

qreal SegmentSwitch::segmentWidth() const
{
    qreal widest = 0;
    // Labels are measured in the heavier chosen style, so the size stays the same whichever
    // segment is chosen. A widest label of 40 px gives 64 px segments.
    for (const QString &label : m_labels)
        widest = std::max(widest, KitText::measure(label, labelStyle(true)).width());
    return std::ceil(widest + 2 * kSidePad);
}

QSize SegmentSwitch::sizeHint() const
{
    return QSize(int(segmentWidth() * std::max<qsizetype>(1, m_labels.size()) + 2 * kPad), switchHeight);
}

QRectF SegmentSwitch::segmentRect(int i) const
{
    // At least 1, so an empty label list doesn't divide by zero.
    const int n = std::max<int>(1, int(m_labels.size()));
    const QRectF inner = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
    const qreal w = inner.width() / n;
    // Right-to-left puts segment 0 at the right end. With three segments in 198 px the inner area
    // runs from 3 to 195, so segment 0 starts at 195 - 64 = 131.
    const qreal x = layoutDirection() == Qt::RightToLeft ? inner.right() - (i + 1) * w : inner.left() + i * w;
    return QRectF(x, inner.top(), w, inner.height());
}

int SegmentSwitch::segmentAt(const QPointF &at) const
{
    for (int i = 0; i < m_labels.size(); ++i) {
        QRectF r = segmentRect(i);
        r.setTop(0);
        r.setBottom(height());
        // The hit area takes in the pill's padding, so taps at its rim count. Neighbours overlap
        // by this stretch at their shared edge, where the lower index wins. Outside them all the
        // result is -1.
        if (r.adjusted(-kPad, 0, kPad, 0).contains(at))
            return i;
    }
    return -1;
}

void SegmentSwitch::tapAt(const QPointF &at)
{
    const int i = segmentAt(at);
    // The copy keeps the function alive during the call even if the owner destroys this switch in
    // response. Tapping the chosen segment is reported as well.
    const std::function<void(int)> report = m_onChosen;
    if (i >= 0 && report)
        callSafely("SegmentSwitch", report, i);
}

void SegmentSwitch::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    const qreal r = height() / 2.0;
    p.setBrush(pal->panel);
    p.setPen(QPen(isHovered() ? PaletteColor::withOpacity(pal->accent, 0.6) : pal->border, 1));
    // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    KitText::Options opt;
    opt.align = Qt::AlignCenter;
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF seg = segmentRect(i);
        const bool chosen = i == m_index;
        // An index outside the labels matches no segment, so nothing is highlighted.
        if (chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal->accent);
            p.drawRoundedRect(seg, seg.height() / 2, seg.height() / 2);
        }
        KitText::paint(p, seg, m_labels[i], labelStyle(chosen), chosen ? pal->onAccent : pal->textMuted, opt);
    }
}
