/*
 * Paints the hall and turns Qt input into calls on the floor view, which holds the gesture and
 * edit state. A press goes to down, motion to move or hover by whether a button is held, the last
 * release to up, and a loss of focus or a missed release to cancelGesture. Painting lays down the
 * backdrop, the hall and then the panels' shadows, and falls back to the backdrop when a frame
 * throws.
 */
#include "features/iso/iso_canvas.h"

#include "core/safe_call.h"
#include "features/iso/iso_floor_view.h"
#include "features/iso/iso_panel.h"
#include "ui/kit/palette_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWheelEvent>

#include <cmath>

namespace {

// A Latin letter of the key's own code, else of the physical key where the
// platform gives it (Ctrl+Z on another keyboard layout).
int latinKey(const QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    const quint32 native = event->nativeVirtualKey();
    // With Z as the native code the offset is 25, which lands on Qt::Key_Z.
    if (native >= 'A' && native <= 'Z')
        return Qt::Key_A + int(native - 'A');
    return key;
}

} // namespace

IsoCanvas::IsoCanvas(IsoFloorView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("isoCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::OpenHandCursor);
}

const QImage &IsoCanvas::backdrop(const LauncherPalette &palette)
{
    const qreal dpr = devicePixelRatioF();
    // Kept in device pixels so it stays sharp: 800 by 600 at a ratio of 1.5 makes an image of 1200
    // by 900.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const PalettePtr current = PaletteScope::of(this);
    if (m_backdrop.size() == pixels && m_backdropPalette == current)
        return m_backdrop;
    m_backdropPalette = current;
    m_backdrop = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_backdrop.setDevicePixelRatio(dpr);
    QPainter p(&m_backdrop);
    const QRectF r(QPointF(0, 0), QSizeF(size()));
    // For 1000 by 600 the radius is 750 while the corners lie about 583 from the centre, so the
    // outermost colour is not quite reached.
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.75);
    g.setColorAt(0, PaletteColor::lerp(palette.background, palette.accent, 0.08));
    g.setColorAt(1, PaletteColor::lerp(palette.background, QColor(0, 0, 0), 0.35));
    p.fillRect(r, g);
    return m_backdrop;
}

void IsoCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const PalettePtr palette = PaletteScope::of(this);
    try {
        p.drawImage(QPointF(0, 0), backdrop(*palette));
        IsoPainter painter(m_view.paintInput());
        painter.paint(p, QSizeF(size()));
        // The panels' glow and shadow lie on the hall, outside each panel.
        for (const QObject *child : children()) {
            const auto *panel = qobject_cast<const IsoPanel *>(child);
            if (panel && panel->isVisibleTo(this))
                panel->paintShadow(p, *palette);
        }
        ++m_frames;
    } catch (...) {
        // The backdrop alone, and one line in the log.
        if (!m_failed) {
            // The flag is not cleared again, so a failure that repeats on later frames still logs
            // one line.
            m_failed = true;
            qWarning("IsoCanvas: a frame of the hall failed; the backdrop is shown");
        }
        // The frame may have thrown with a transform, clip, opacity or blend mode still set, which
        // would spoil the backdrop drawn next.
        p.resetTransform();
        p.setClipping(false);
        p.setOpacity(1);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        try {
            p.drawImage(QPointF(0, 0), backdrop(*palette));
        } catch (...) {
            // Making the backdrop can itself throw, and an exception must not leave a Qt event
            // handler; a flat fill needs no image.
            p.fillRect(rect(), palette->background);
        }
    }
}

QRegion IsoCanvas::hallRegion() const
{
    QRegion region(rect());
    for (const QObject *child : children()) {
        const auto *panel = qobject_cast<const IsoPanel *>(child);
        if (!panel || !panel->isVisibleTo(this))
            continue;
        const QRect g = panel->geometry();
        const int r = int(std::ceil(panel->radius()));
        // Two overlapping cuts leave the rounded corners and a one-pixel edge to be repainted: a
        // panel of 200 by 100 with radius 16 loses 168 by 98 and 198 by 68.
        region -= QRegion(g.adjusted(r, 1, -r, -1));
        region -= QRegion(g.adjusted(1, r, -1, -r));
    }
    return region;
}

void IsoCanvas::updateHall()
{
    update(hallRegion());
}

void IsoCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    callSafely("IsoCanvas resize", [this] { m_view.canvasResized(size()); });
}

void IsoCanvas::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    callSafely("IsoCanvas press", [&] { m_view.down(event->position(), event->buttons()); });
}

void IsoCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click acts once: it only pans.
    event->accept();
    setFocus(Qt::MouseFocusReason);
    callSafely("IsoCanvas press", [&] { m_view.down(event->position(), event->buttons(), true); });
}

void IsoCanvas::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    callSafely("IsoCanvas move", [&] {
        if (event->buttons() == Qt::NoButton) {
            // A press whose release never came ends here.
            if (m_view.state().downPos)
                m_view.cancelGesture();
            m_view.hover(event->position());
        } else {
            m_view.move(event->position());
        }
    });
}

void IsoCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // On a release buttons() holds what is still pressed, so the gesture lasts until the last
    // button goes up.
    if (event->buttons() != Qt::NoButton)
        return;
    callSafely("IsoCanvas release", [&] { m_view.up(event->position()); });
}

void IsoCanvas::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // A notch (120) is 100 pixels; scrolling down is positive.
    double dy = -event->angleDelta().y() * 100.0 / 120.0;
    // Some devices report pixels without an angle. An angle of -120 has already given 100 above.
    if (event->angleDelta().y() == 0)
        dy = -event->pixelDelta().y();
    if (dy == 0)
        return;
    callSafely("IsoCanvas wheel", [&] { m_view.wheel(event->position(), dy); });
}

void IsoCanvas::keyPressEvent(QKeyEvent *event)
{
    // A held key acts once; its repeats are left to the parent.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    // Stays false unless the view claims the key, and an ignored key goes on to the parent widget.
    bool handled = false;
    callSafely("IsoCanvas key", [&] { handled = m_view.key(latinKey(event), event->modifiers()); });
    if (handled)
        event->accept();
    else
        event->ignore();
}

void IsoCanvas::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A gesture that loses the pointer stores nothing.
    callSafely("IsoCanvas focus", [this] { m_view.cancelGesture(); });
}

bool IsoCanvas::event(QEvent *event)
{
    // Ctrl+Z and the other keys reach the view before any shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_view.state().edit) {
            const int k = latinKey(key);
            // Accepting the override makes Qt send the key as a normal press, which reaches
            // keyPressEvent, instead of firing a shortcut. Qt numbers Left, Up, Right and Down in
            // a row, so the range covers the four arrows.
            if (k == Qt::Key_Z || k == Qt::Key_Y || k == Qt::Key_R || k == Qt::Key_Escape || k == Qt::Key_Delete ||
                k == Qt::Key_Backspace || (k >= Qt::Key_Left && k <= Qt::Key_Down)) {
                event->accept();
                return true;
            }
        }
    }
    return QWidget::event(event);
}
