/*
 * Blends a window from one picture to another in a child widget laid over it. The constructor
 * shows the cover at once; setProgress() moves the mix and schedules a paint, and paintEvent()
 * mixes just the region being repainted. The mix goes straight into the painter's image when
 * PixelMix::target() yields one, else through m_mixed, which is kept between paints. The two
 * static functions make such pictures in device pixels with the same rounding, which matters
 * because paintEvent() draws nothing when the two sizes differ.
 */
#include "ui/motion/window_blend.h"

#include "ui/kit/pixel_mix.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

WindowBlend::WindowBlend(QWidget *root, QImage from, QImage to)
    : QWidget(root), m_from(std::move(from)), m_to(std::move(to))
{
    setObjectName(QStringLiteral("windowBlend"));
    // It paints every pixel it covers; nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // rect() rather than geometry(), since a child is placed in its parent's coordinates, where
    // root starts at 0,0.
    setGeometry(root->rect());
    raise();
    show();
}

void WindowBlend::setProgress(qreal t)
{
    // Clamped before the comparison, so an overshoot of 1.02 followed by 1.05 counts as 1 both
    // times and repaints once.
    t = std::clamp<qreal>(t, 0, 1);
    if (t == m_t)
        return;
    m_t = t;
    update();
}

QImage WindowBlend::frameOnScreen(QWidget *root)
{
    const qreal dpr = root->devicePixelRatioF();
    const QSize pixels = (QSizeF(root->size()) * dpr).toSize();
    // A child widget shares its window's backing store, where it need not start at 0,0, so the
    // direct copy is kept to a root that is a window itself.
    QWindow *window = root->isWindow() ? root->windowHandle() : nullptr;
    if (window && root->isVisible() && window->isExposed()) {
        if (QBackingStore *store = root->backingStore()) {
            // Paints what is still pending first, so the store holds the frame.
            root->repaint(QRect(0, 0, 1, 1));
            if (const auto *image = dynamic_cast<const QImage *>(store->paintDevice())) {
                // The store may be larger than the window, so only the window's part is copied.
                // Other formats fall through to render().
                if (image->width() >= pixels.width() && image->height() >= pixels.height() &&
                    (image->format() == QImage::Format_ARGB32_Premultiplied ||
                     image->format() == QImage::Format_RGB32)) {
                    QImage frame = image->copy(QRect(QPoint(0, 0), pixels));
                    frame.setDevicePixelRatio(dpr);
                    return frame;
                }
            }
        }
    }
    return render(root, QImage::Format_ARGB32_Premultiplied);
}

QImage WindowBlend::render(QWidget *root, QImage::Format format)
{
    const qreal dpr = root->devicePixelRatioF();
    // At least one pixel each way, because an empty size would give a null image that cannot be
    // painted on. At ratio 1.5 a width of 801 gives 1201.5, rounded to 1202.
    QImage frame((QSizeF(root->size()) * dpr).toSize().expandedTo(QSize(1, 1)), format);
    frame.setDevicePixelRatio(dpr);
    frame.fill(format == QImage::Format_RGB32 ? QColor(Qt::black) : QColor(Qt::transparent));
    root->render(&frame, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return frame;
}

void WindowBlend::paintEvent(QPaintEvent *event)
{
    if (m_from.size() != m_to.size() || m_from.isNull())
        return;
    const qreal dpr = m_from.devicePixelRatio();
    QPainter p(this);
    QPoint shift;
    QRegion clip;
    // The event's region in the pictures' pixels.
    QRegion wanted;
    for (const QRect &r : event->region())
        wanted += QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect();
    // The rectangles were rounded outwards: at ratio 1.25, x 3 and width 2 span 3.75 to 6.25 and
    // become pixels 3 to 6. Cutting to the picture keeps the reads below inside it.
    wanted &= m_from.rect();
    if (QImage *target = PixelMix::target(p, dpr, shift, clip)) {
        // Mixed straight into the image the painter fills.
        const QRegion device = wanted.translated(shift) & clip;
        // bits() would detach a shared image and the mix would land in a copy, hence constBits()
        // with the const cast away.
        auto *bits = const_cast<uchar *>(target->constBits());
        const qsizetype stride = target->bytesPerLine();
        for (const QRect &d : device) {
            // Undoes the shift: with a shift of 10,20 the target pixel 15,26 takes pixel 5,6 of
            // both pictures.
            const QPoint at = d.topLeft() - shift;
            PixelMix::mix(bits + d.top() * stride + qsizetype(d.left()) * 4, stride,
                          m_from.constScanLine(at.y()) + qsizetype(at.x()) * 4, m_from.bytesPerLine(),
                          m_to.constScanLine(at.y()) + qsizetype(at.x()) * 4, m_to.bytesPerLine(), d.size(), m_t);
        }
        return;
    }
    // Another painter: the mix made apart, then copied.
    if (m_mixed.size() != m_from.size())
        m_mixed = QImage(m_from.size(), QImage::Format_ARGB32_Premultiplied);
    m_mixed.setDevicePixelRatio(dpr);
    for (const QRect &d : wanted)
        PixelMix::mix(m_mixed.scanLine(d.top()) + qsizetype(d.left()) * 4, m_mixed.bytesPerLine(),
                      m_from.constScanLine(d.top()) + qsizetype(d.left()) * 4, m_from.bytesPerLine(),
                      m_to.constScanLine(d.top()) + qsizetype(d.left()) * 4, m_to.bytesPerLine(), d.size(), m_t);
    // Replaces what is there, alpha included, instead of blending over it. Just the wanted
    // rectangles are copied, as the rest of m_mixed may hold an earlier step.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &d : wanted)
        p.drawImage(QRectF(QPointF(d.topLeft()) / dpr, QSizeF(d.size()) / dpr), m_mixed, QRectF(d));
}
