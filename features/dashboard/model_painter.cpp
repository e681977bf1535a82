/*
 * Shows a device model as a small tinted picture in a dark rounded frame. The frame is painted at
 * each paint event, while the model is drawn into an image that is kept and only copied over the
 * frame. A change through set marks that image stale, and the next paintEvent draws it again.
 */
#include "features/dashboard/model_painter.h"

#include "core/iso/device_prims.h"
#include "features/iso/paint/iso_draw.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

constexpr qreal kRadius = 18;
int g_drawn = 0;

} // namespace

ModelPainter::ModelPainter(QWidget *parent) : QWidget(parent)
{
    setFixedSize(92, 74);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ModelPainter::set(PrimList prims, const QColor &color)
{
    if (prims == m_prims && color == m_color)
        return;
    m_prims = std::move(prims);
    m_color = color;
    m_dirty = true;
    update();
}

ModelPainter::PrimList ModelPainter::primsOf(DeviceModel model)
{
    static std::array<PrimList, 5> lists;
    const auto i = static_cast<std::size_t>(model);
    // A model outside the five slots gets a new empty list at each call, which set takes for a
    // change.
    if (i >= lists.size())
        return std::make_shared<const Prims>();
    if (!lists[i])
        lists[i] = std::make_shared<const Prims>(deviceModelPrims(model, 0, 0, 0));
    return lists[i];
}

int ModelPainter::drawn()
{
    return g_drawn;
}

void ModelPainter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the whole 1 px border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(path, QColor(0, 0, 0, 56));
    QColor line = m_color;
    // The border scales the colour's own alpha: 0.5 becomes 0.275.
    line.setAlphaF(0.55 * m_color.alphaF());
    p.setPen(QPen(line, 1));
    p.drawPath(path);
    if (!m_prims)
        return;
    const qreal dpr = devicePixelRatioF();
    // A widget of 92 by 74 leaves 76 by 58, which is 152 by 116 pixels at a ratio of 2. Moving to
    // a screen with another ratio therefore also causes a new drawing.
    const QSizeF inner = QSizeF(size()).shrunkBy(QMarginsF(8, 8, 8, 8)).expandedTo(QSizeF(1, 1));
    const QSize pixels = (inner * dpr).toSize();
    if (m_dirty || m_drawing.size() != pixels) {
        m_drawing = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set before the painter opens, drawing is done in logical units, which is
        // why inner is passed below and not pixels.
        m_drawing.setDevicePixelRatio(dpr);
        m_drawing.fill(Qt::transparent);
        QPainter q(&m_drawing);
        q.setRenderHint(QPainter::Antialiasing);
        IsoDraw::drawModel(q, inner, *m_prims, {}, m_color.rgba());
        m_dirty = false;
        ++g_drawn;
    }
    p.drawImage(QPointF(8, 8), m_drawing);
}
