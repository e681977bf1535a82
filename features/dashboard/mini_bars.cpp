/*
 * Draws bars with a strip of labels under them, in a widget whose height follows from how the
 * labels wrap at its width. A label's width comes from labelWidth and the tallest wrapped label
 * from labelsHeight; heightForWidth and labelRect both build on these, so the room reserved and
 * the text painted agree. The bars are left to a BarsPainter made anew from the data and palette
 * at each use, which also lets setData compare the picture before and after a change.
 */
#include "features/dashboard/mini_bars.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

AppTextStyle labelStyle()
{
    return appTextStyle(10.5).withHeight(1.35);
}

} // namespace

MiniBars::MiniBars(const QList<double> &values, const QStringList &labels, int barsHeight, ColorRef color,
                   BarsPainter::LabelFn labelFn, QWidget *parent)
    : QWidget(parent), m_values(values), m_labels(labels), m_barsHeight(barsHeight), m_color(color),
      m_labelFn(std::move(labelFn))
{
    // A layout takes the height from heightForWidth and does not stretch the widget beyond it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

BarsPainter MiniBars::painter() const
{
    const PalettePtr pal = PaletteScope::of(this);
    return BarsPainter(m_values, m_color.resolve(*pal), pal->accentDeep, pal->border, pal->textMuted, m_labelFn);
}

void MiniBars::setData(const QList<double> &values, const QStringList &labels, ColorRef color,
                       BarsPainter::LabelFn labelFn)
{
    // The old painter has to be made before the members change, or there would be nothing to
    // compare with.
    const BarsPainter before = painter();
    const QStringList oldLabels = m_labels;
    m_values = values;
    m_labels = labels;
    m_color = color;
    m_labelFn = std::move(labelFn);
    // The bars' height is fixed at construction, so only other labels can change the widget's
    // height.
    if (labels != oldLabels)
        updateGeometry();
    if (labels != oldLabels || painter().differsFrom(before))
        update();
}

qreal MiniBars::labelWidth(int i, qreal width) const
{
    // A label wider than its cell spills into the cells beside it (on a
    // month only every third bar is labelled) before it wraps.
    const qreal cell = width / qreal(m_labels.size());
    const qreal natural = KitText::measure(m_labels[i], labelStyle()).width() + 2;
    // With 30 labels in 300 px a cell is 10 px: a text of 5 px gets the whole cell, one of 18 px
    // gets 20, and one of 50 px stops at 30 and wraps.
    return std::max(cell, std::min(natural, 3 * cell));
}

qreal MiniBars::labelsHeight(qreal width) const
{
    qreal h = 0;
    // Empty labels take no room; when all are empty the result is 0 and heightForWidth leaves out
    // the gap too.
    for (int i = 0; i < m_labels.size(); ++i)
        if (!m_labels[i].isEmpty())
            h = std::max(h, KitText::measure(m_labels[i], labelStyle(), labelWidth(i, width), true, 2).height());
    return h;
}

int MiniBars::heightForWidth(int width) const
{
    // The width is kept at 1 or more so that cells never have a zero or negative width. Bars of
    // 118 with labels of 14.2 need 138.2, rounded up to 139 so the text is not cut.
    const qreal labels = labelsHeight(std::max(1, width));
    return int(std::ceil(m_barsHeight + (labels > 0 ? labelGap + labels : 0)));
}

QSize MiniBars::sizeHint() const
{
    return QSize(240, heightForWidth(240));
}

QSize MiniBars::minimumSizeHint() const
{
    return QSize(60, heightForWidth(60));
}

QRectF MiniBars::labelRect(int i) const
{
    const int n = int(m_labels.size());
    if (i < 0 || i >= n)
        return {};
    const qreal cell = qreal(width()) / n;
    const qreal w = labelWidth(i, width());
    // With 7 labels in 210 px, label 2 has its centre at 75; a width of 50 makes it start at 50.
    return QRectF(i * cell + cell / 2 - w / 2, m_barsHeight + labelGap, w, labelsHeight(width()));
}

void MiniBars::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    painter().paint(p, QSizeF(width(), m_barsHeight));
    KitText::Options opt;
    opt.align = Qt::AlignHCenter | Qt::AlignTop;
    opt.direction = Qt::RightToLeft;
    opt.wrap = true;
    opt.maxLines = 2;
    for (int i = 0; i < m_labels.size(); ++i)
        if (!m_labels[i].isEmpty())
            KitText::paint(p, labelRect(i), m_labels[i], labelStyle(), pal->textMuted, opt);
}
