/*
 * Draws a neon field shaded toward the palette's background and hands small pictures of it to the
 * glass panels above. paintEvent turns the current palette into one look, or into two looks and a
 * fraction during a theme blend, fetches each as a cached image from layerFor and copies what
 * glass leaves uncovered. The backdrop methods number the same looks through versionOf, and
 * backdropPictureOf draws from the look recorded under a number. Looks compare palettes by
 * pointer, so finished blends go through settled first; otherwise equal colours would be rendered
 * again.
 */
#include "ui/art_backdrop.h"

#include "ui/glass_panel.h"
#include "ui/inline_raster.h"
#include "ui/neon_painter.h"
#include "ui/palette_scope.h"
#include "ui/pixel_mix.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

ArtBackdrop::ArtBackdrop(double shade, QWidget *parent) : QWidget(parent), m_shade(std::clamp(shade, 0.0, 1.0))
{
    // Qt does not clear the widget before paintEvent, so paintEvent has to fill every exposed
    // pixel that glass does not cover.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ArtBackdrop::setShade(double shade)
{
    shade = std::clamp(shade, 0.0, 1.0);
    if (shade == m_shade)
        return;
    // No cache is cleared here: the shade is part of a look, so the next paint misses in layerFor
    // and versionOf hands out a new number.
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
    // With d = 0.5 the opacities run 0.4, 0.5, 0.72 from top to bottom; with d = 0.9 the last
    // would be 1.12 and is capped at 1.
    shade.setColorAt(0, PaletteColor::withOpacity(bg, d * 0.8));
    shade.setColorAt(0.5, PaletteColor::withOpacity(bg, d));
    shade.setColorAt(1, PaletteColor::withOpacity(bg, std::min(1.0, d + 0.22)));
    p.fillRect(area, shade);

    // The vignette's radius is 1.15 × the shorter side; clear out to 55 %.
    QRadialGradient vignette(area.center(), 1.15 * std::min(size.width(), size.height()));
    vignette.setColorAt(0, PaletteColor::withOpacity(bg, 0));
    vignette.setColorAt(0.55, PaletteColor::withOpacity(bg, 0));
    // In a 1600 × 900 area the radius is 1035, so the rim starts 569 from the centre: the top edge
    // at 450 stays clear, while a corner at 918 gets about 0.37.
    vignette.setColorAt(1, PaletteColor::withOpacity(bg, 0.5));
    p.fillRect(area, vignette);
}

PalettePtr ArtBackdrop::paletteOf(const Look &look)
{
    if (look.palette->isDark == look.dark)
        return look.palette;
    // The palette is shared, so the brightness is changed on a copy. The look keeps the original
    // pointer, as a fresh copy in the key would never match again.
    auto variant = std::make_shared<LauncherPalette>(*look.palette);
    variant->isDark = look.dark;
    return variant;
}

PalettePtr ArtBackdrop::settled(const PalettePtr &palette)
{
    // The end of a blend has the colours of the palette it ended on.
    PalettePtr p = palette;
    // Follows a chain of finished blends: at t = 1 from A to B the answer is B, and if B is itself
    // a finished blend, its own end. A plain palette has no end to lock and comes back as it is,
    // as does a step inside a blend.
    while (p && (p->blendT <= 0 || p->blendT >= 1)) {
        PalettePtr end = (p->blendT <= 0 ? p->blendFrom : p->blendTo).lock();
        if (!end)
            break;
        p = std::move(end);
    }
    return p;
}

std::optional<ArtBackdrop::Blend> ArtBackdrop::blendOf(const PalettePtr &palette)
{
    if (!palette || palette->blendT <= 0 || palette->blendT >= 1)
        return std::nullopt;
    PalettePtr from = palette->blendFrom.lock();
    PalettePtr to = palette->blendTo.lock();
    // With one end gone there is nothing to mix, and the caller draws the step's palette as a
    // single layer.
    if (!from || !to)
        return std::nullopt;
    return Blend{settled(from), settled(to), palette->blendT};
}

const QImage &ArtBackdrop::layerFor(const Look &look, qreal dpr)
{
    for (Layer &layer : m_layers) {
        if (layer.look == look && layer.dpr == dpr && !layer.image.isNull()) {
            layer.used = ++m_clock;
            return layer.image;
        }
    }
    // A slot that was never filled has used = 0 and is taken first; after that the one unused for
    // longest is overwritten.
    Layer &slot = *std::min_element(m_layers.begin(), m_layers.end(),
                                    [](const Layer &a, const Layer &b) { return a.used < b.used; });
    const QSize px(int(std::ceil(look.size.width() * dpr)), int(std::ceil(look.size.height() * dpr)));
    slot.look = look;
    slot.dpr = dpr;
    slot.used = ++m_clock;
    // A kept image still holds its old pixels, and a new one is uninitialised, so paintLayer must
    // cover the whole area.
    if (slot.image.size() != px)
        slot.image = QImage(px, QImage::Format_ARGB32_Premultiplied);
    slot.image.setDevicePixelRatio(dpr);
    const PalettePtr palette = paletteOf(look);
    InlineRaster::run([&] {
        QPainter lp(&slot.image);
        lp.setRenderHint(QPainter::Antialiasing);
        paintLayer(lp, look.size, palette, look.shade);
    });
    ++m_renders;
    return slot.image;
}

QRegion ArtBackdrop::hidden() const
{
    // Glass panels above that blur this backdrop cover it with opaque pixels.
    QRegion covered;
    for (const GlassPanel *panel : findChildren<GlassPanel *>()) {
        if (!panel->isVisible())
            continue;
        const QRegion opaque = panel->opaqueOver(this);
        if (!opaque.isEmpty())
            covered += opaque.translated(panel->mapTo(this, QPoint(0, 0)));
    }
    return covered;
}

void ArtBackdrop::paintEvent(QPaintEvent *event)
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal dpr = devicePixelRatioF();
    // Only what glass leaves to be seen, copied rectangle by rectangle.
    const QRegion shown = event->region() - hidden();
    QPainter p(this);
    const auto copy = [&](const QImage &layer) {
        for (const QRect &r : shown)
            p.drawImage(r, layer, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    };
    if (const std::optional<Blend> blend = blendOf(pal)) {
        // The first layer now has the newest stamp, so the second call picks another of the four
        // slots and cannot overwrite it.
        const QImage first = layerFor({blend->from, pal->isDark, size(), m_shade}, dpr);
        const QImage &second = layerFor({blend->to, pal->isDark, size(), m_shade}, dpr);
        QPoint shift;
        QRegion clip;
        if (QImage *target = PixelMix::target(p, dpr, shift, clip)) {
            // Both layers are opaque: mixed straight into the painter's image
            // in one pass.
            QRegion device;
            // Rectangles are rounded outward to whole pixels, so a fractional ratio leaves no
            // gaps: x 1 to 3 at ratio 1.25 covers pixels 1 to 3 inclusive.
            for (const QRect &r : shown)
                device += QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect().translated(shift);
            // Clipping to the layer's own rectangle keeps the row pointers below inside both
            // images.
            device &= clip & first.rect().translated(shift);
            // The image's own bits: the painter writes into the same ones.
            auto *bits = const_cast<uchar *>(target->constBits());
            const qsizetype stride = target->bytesPerLine();
            for (const QRect &d : device) {
                const QPoint at = d.topLeft() - shift;
                PixelMix::mix(bits + d.top() * stride + d.left() * 4, stride,
                              first.constScanLine(at.y()) + at.x() * 4, first.bytesPerLine(),
                              second.constScanLine(at.y()) + at.x() * 4, second.bytesPerLine(), d.size(), blend->t);
            }
            return;
        }
        // Both layers are opaque: the second at opacity t mixes them.
        copy(first);
        p.setOpacity(blend->t);
        copy(second);
        return;
    }
    copy(layerFor({settled(pal), pal->isDark, size(), m_shade}, dpr));
}

quint64 ArtBackdrop::versionOf(const Look &look) const
{
    for (const Version &v : m_versions) {
        if (v.look == look)
            return v.version;
    }
    // Keep a few: the ends of a blend on both sides and the current look.
    if (m_versions.size() >= 6)
        m_versions.removeFirst();
    // Numbers only go up and are not reused. A look that was dropped gets a new number when it
    // returns, and its old number yields a null picture.
    m_versions.append({look, ++m_version});
    return m_version;
}

quint64 ArtBackdrop::backdropVersion() const
{
    const PalettePtr pal = PaletteScope::of(this);
    return versionOf({settled(pal), pal->isDark, size(), m_shade});
}

std::optional<BackdropSource::Mix> ArtBackdrop::backdropMix() const
{
    const PalettePtr pal = PaletteScope::of(this);
    const std::optional<Blend> blend = blendOf(pal);
    if (!blend)
        return std::nullopt;
    return Mix{versionOf({blend->from, pal->isDark, size(), m_shade}), versionOf({blend->to, pal->isDark, size(), m_shade}),
               blend->t};
}

QImage ArtBackdrop::backdropPictureOf(quint64 version) const
{
    for (const Version &v : m_versions) {
        if (v.version != version)
            continue;
        // Glass blurs it heavily: a quarter of the size carries everything that
        // survives the blur and is quick to make.
        const QSize full = v.look.size;
        const QSize small = (QSizeF(full) / 4).toSize().expandedTo(QSize(1, 1));
        QImage picture(small, QImage::Format_ARGB32_Premultiplied);
        const PalettePtr palette = paletteOf(v.look);
        InlineRaster::run([&] {
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            // Scaling by the rounded size fills the picture to its edges. A 1600 × 900 look
            // becomes 400 × 225, and paintLayer still works in full-size coordinates.
            p.scale(qreal(small.width()) / std::max(1, full.width()), qreal(small.height()) / std::max(1, full.height()));
            paintLayer(p, full, palette, v.look.shade);
        });
        return picture;
    }
    return QImage();
}

QImage ArtBackdrop::backdropPicture() const
{
    return backdropPictureOf(backdropVersion());
}
