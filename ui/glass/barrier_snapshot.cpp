/*
 * Makes a dimmed picture of a window by one of two routes: copying its pixels out of the backing
 * store, or rendering the widgets again when that copy cannot serve. The copy route compares the
 * store with the pixels kept from the last such call and, when they match, returns the kept image
 * itself, so its cacheKey stays the same. One static slot without a lock serves every window, so a
 * copy for another window or alpha replaces it.
 */
#include "ui/glass/barrier_snapshot.h"

#include "ui/kit/palette_scope.h"
#include "ui/kit/toast_view.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cstring>

namespace {

// The last picture taken from a backing store, answered again while the
// window's pixels stay as they were.
struct Kept
{
    // Turns null when the window is destroyed, so a new window at the same address does not match.
    QPointer<const QWidget> window;
    int alpha = -1;
    QImage pixels;
    QImage dimmed;
};

Kept &kept()
{
    static Kept k;
    return k;
}

bool hasToast(const QWidget *window)
{
    for (QObject *child : window->children()) {
        auto *toast = qobject_cast<ToastView *>(child);
        if (toast && toast->isVisible())
            return true;
    }
    return false;
}

// The backing store's own image of the top-level window, or null.
const QImage *storeImage(QWidget *top)
{
    QBackingStore *store = top->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    // devType() has shown the device to be a QImage, which makes the cast valid.
    const auto *image = static_cast<const QImage *>(device);
    return image->isNull() ? nullptr : image;
}

bool samePixels(const QImage &store, const QRect &at, const QImage &pixels)
{
    if (pixels.size() != at.size() || pixels.format() != store.format())
        return false;
    // Rows are compared one by one because the strides may differ; at x 10 and 32 bits a pixel,
    // they start at byte 40.
    const std::size_t offset = std::size_t(at.x()) * std::size_t(store.depth()) / 8;
    const std::size_t bytes = std::size_t(at.width()) * std::size_t(store.depth()) / 8;
    for (int y = 0; y < at.height(); ++y) {
        if (std::memcmp(store.constScanLine(at.y() + y) + offset, pixels.constScanLine(y), bytes) != 0)
            return false;
    }
    return true;
}

QImage dimmedCopy(const QImage &pixels, int alpha)
{
    QImage dimmed = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal dpr = dimmed.devicePixelRatio();
    dimmed.setDevicePixelRatio(1);
    QPainter p(&dimmed);
    p.fillRect(dimmed.rect(), QColor(0, 0, 0, alpha));
    p.end();
    dimmed.setDevicePixelRatio(dpr);
    return dimmed;
}

// The window and its children below the overlay rendered anew, toasts left
// out.
QImage rendered(const QWidget *overlay, QWidget *window, int alpha)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(PaletteScope::of(overlay)->background);
    QPainter p(&image);
    window->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (QObject *child : window->children()) {
        // Children are listed bottom to top, so what follows the overlay lies above it.
        if (child == overlay)
            break;
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || !w->isVisible() || qobject_cast<ToastView *>(w))
            continue;
        w->render(&p, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    p.fillRect(image.rect(), QColor(0, 0, 0, alpha));
    return image;
}

} // namespace

QImage barrierSnapshot(const QWidget *overlay, int barrierAlpha)
{
    QWidget *window = overlay->parentWidget();
    if (!window)
        return QImage();
    QWidget *top = window->window();
    // A visible overlay or toast would already be part of the store's pixels.
    if (overlay->isVisible() || !top->isVisible() || hasToast(window))
        return rendered(overlay, window, barrierAlpha);
    // Paints that are due land in the backing store first.
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(top, &update);
    const QImage *store = storeImage(top);
    if (!store)
        return rendered(overlay, window, barrierAlpha);
    const qreal dpr = store->devicePixelRatio();
    // In device pixels: at ratio 1.5, a window at (100, 40) sized 200 × 100 gives (150, 60) sized
    // 300 × 150.
    const QRect at(QPointF(QPointF(window->mapTo(top, QPoint(0, 0))) * dpr).toPoint(),
                   (QSizeF(window->size()) * dpr).toSize());
    // samePixels() checks no bounds, so the rectangle must lie inside the store.
    if (at.isEmpty() || !store->rect().contains(at))
        return rendered(overlay, window, barrierAlpha);
    Kept &k = kept();
    if (k.window == window && k.alpha == barrierAlpha && samePixels(*store, at, k.pixels))
        return k.dimmed;
    // A deep copy, since later paints change the store.
    QImage pixels = store->copy(at);
    pixels.setDevicePixelRatio(dpr);
    QImage dimmed = dimmedCopy(pixels, barrierAlpha);
    k = {window, barrierAlpha, pixels, dimmed};
    return dimmed;
}
