#include "ui/art_backdrop.h"

#include "ui/neon_painter.h"
#include "ui/palette_scope.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

ArtBackdrop::ArtBackdrop(double shade, QWidget *parent) : QWidget(parent), m_shade(std::clamp(shade, 0.0, 1.0))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ArtBackdrop::setShade(double shade)
{
    shade = std::clamp(shade, 0.0, 1.0);
    if (shade == m_shade)
        return;
    m_shade = shade;
    update();
}

void ArtBackdrop::paintLayer(QPainter &p, const QSizeF &size, const PalettePtr &palette, double d)
{
    if (!palette || size.isEmpty())
        return;
    const QRectF area(QPointF(0, 0), size);
    NeonPainter(palette).paint(p, size);

    // (Cover art goes here once the art library exists.)

    const QColor bg = palette->background;
    QLinearGradient shade(QPointF(0, 0), QPointF(0, size.height()));
    shade.setColorAt(0, PaletteColor::withOpacity(bg, d * 0.8));
    shade.setColorAt(0.5, PaletteColor::withOpacity(bg, d));
    shade.setColorAt(1, PaletteColor::withOpacity(bg, std::min(1.0, d + 0.22)));
    p.fillRect(area, shade);

    // The vignette's radius is 1.15 × the shorter side; clear out to 55 %.
    QRadialGradient vignette(area.center(), 1.15 * std::min(size.width(), size.height()));
    vignette.setColorAt(0, PaletteColor::withOpacity(bg, 0));
    vignette.setColorAt(0.55, PaletteColor::withOpacity(bg, 0));
    vignette.setColorAt(1, PaletteColor::withOpacity(bg, 0.5));
    p.fillRect(area, vignette);
}

void ArtBackdrop::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal dpr = devicePixelRatioF();
    const QSize px(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pal != m_layered || m_shade != m_layeredShade || m_layer.size() != px || m_layer.devicePixelRatio() != dpr) {
        m_layer = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(dpr);
        QPainter lp(&m_layer);
        lp.setRenderHint(QPainter::Antialiasing);
        paintLayer(lp, size(), pal, m_shade);
        m_layered = pal;
        m_layeredShade = m_shade;
        ++m_renders;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_layer);
}

ArtBackdrop::Key ArtBackdrop::currentKey() const
{
    return {PaletteScope::of(this), size(), m_shade};
}

quint64 ArtBackdrop::backdropVersion() const
{
    const Key key = currentKey();
    if (!(key == m_versionKey)) {
        m_versionKey = key;
        ++m_version;
    }
    return m_version;
}

QImage ArtBackdrop::backdropPicture() const
{
    // Glass blurs it heavily: a quarter of the size carries everything that
    // survives the blur and is quick to make during a theme blend.
    const QSize small = (QSizeF(size()) / 4).toSize().expandedTo(QSize(1, 1));
    QImage picture(small, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.scale(qreal(small.width()) / std::max(1, width()), qreal(small.height()) / std::max(1, height()));
    paintLayer(p, size(), PaletteScope::of(this), m_shade);
    return picture;
}
