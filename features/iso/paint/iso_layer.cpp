/*
 * Composites a group of shapes at one opacity, by nesting it in the recording or by painting it
 * into a temporary image that is then drawn once.
 */
#include "features/iso/paint/iso_layer.h"

#include "features/iso/paint/iso_recorder.h"

#include <QImage>
#include <QPainter>

void IsoLayer::paint(QPainter &p, const QRectF &bounds, qreal opacity, const std::function<void(QPainter &)> &draw)
{
    if (opacity <= 0)
        return;
    if (auto *rec = dynamic_cast<IsoRecorder *>(p.device())) {
        rec->beginLayer(opacity);
        draw(p);
        rec->endLayer();
        return;
    }
    QPaintDevice *dev = p.device();
    if (!dev)
        return;
    const qreal dpr = dev->devicePixelRatioF();
    const QTransform toDevice = p.worldTransform() * QTransform::fromScale(dpr, dpr);
    // Cropped to the device, so the image never covers more than is visible; nothing visible means
    // draw is not called.
    const QRect r = toDevice.mapRect(bounds)
                        .intersected(QRectF(0, 0, dev->width() * dpr, dev->height() * dpr))
                        .toAlignedRect();
    if (r.isEmpty())
        return;
    QImage img(r.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setTransform(toDevice * QTransform::fromTranslate(-r.x(), -r.y()));
        // A new painter starts with default hints, so the caller's are carried over.
        q.setRenderHints(p.renderHints());
        draw(q);
    }
    img.setDevicePixelRatio(dpr);
    p.save();
    p.resetTransform();
    // Multiplies with the opacity already set: 0.5 inside 0.5 gives 0.25.
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(QPointF(r.x() / dpr, r.y() / dpr), img);
    p.restore();
}
