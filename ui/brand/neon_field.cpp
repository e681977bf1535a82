/*
 * Shows the neon field from a stored picture, so that an ordinary repaint is one image copy.
 * paintEvent() has NeonPainter draw again only when the palette, the pixel size or the device
 * pixel ratio differs from those of the stored picture.
 */
#include "ui/brand/neon_field.h"

#include "ui/brand/neon_painter.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <cmath>

NeonField::NeonField(QWidget *parent) : QWidget(parent)
{
    // Qt does not clear the background first, so the picture has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NeonField::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal dpr = devicePixelRatioF();
    // Rounded up so that no edge strip stays bare: 101 wide at 1.25 is 126.25, giving 127 pixels.
    const QSize px(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pal != m_pictured || m_picture.size() != px || m_picture.devicePixelRatio() != dpr) {
        m_picture = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(dpr);
        QPainter ip(&m_picture);
        ip.setRenderHint(QPainter::Antialiasing);
        NeonPainter(pal).paint(ip, size());
        m_pictured = pal;
        ++m_renders;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}
