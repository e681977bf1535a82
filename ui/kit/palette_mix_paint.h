#pragma once

#include "core/launcher_palette.h"

#include <QImage>
#include <QRectF>

#include <functional>

class QPainter;

// Paints an element's own picture for the palette on screen. During a theme
// blend its colours mix linearly, so the frame is the mix of its pictures for
// the blend's two ends (kept in mixed between frames); otherwise the picture
// of the settled palette.
void paintPaletteMix(QPainter &p, const QRectF &target, const PalettePtr &palette, qreal dpr, QImage &mixed,
                     const std::function<const QImage &(const PalettePtr &, qreal)> &pictureFor);
