/*
 * Asks blendEnds whether two palettes are in play, mixes their two pictures into the caller's
 * buffer and draws that, or else draws a single picture directly.
 */
#include "ui/kit/palette_mix_paint.h"

#include "ui/kit/pixel_mix.h"

#include <QPainter>

void paintPaletteMix(QPainter &p, const QRectF &target, const PalettePtr &palette, qreal dpr, QImage &mixed,
                     const std::function<const QImage &(const PalettePtr &, qreal)> &pictureFor)
{
    if (const auto ends = LauncherPalette::blendEnds(palette)) {
        // The picture a is still read after the second call, so pictureFor must keep it unchanged
        // until then.
        const QImage &a = pictureFor(ends->from, dpr);
        const QImage &b = pictureFor(ends->to, dpr);
        if (mixed.size() != a.size())
            mixed = QImage(a.size(), QImage::Format_ARGB32_Premultiplied);
        mixed.setDevicePixelRatio(dpr);
        PixelMix::mix(mixed.bits(), mixed.bytesPerLine(), a.constBits(), a.bytesPerLine(), b.constBits(),
                      b.bytesPerLine(), a.size(), ends->t);
        p.drawImage(target, mixed);
        return;
    }
    p.drawImage(target, pictureFor(LauncherPalette::settled(palette), dpr));
}
