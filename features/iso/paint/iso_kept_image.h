#pragma once

#include "features/iso/paint/iso_display_list.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

// A display list kept as pixels at the scale a painter draws it with, so that
// drawing it again is one image copy. The pixels are made for one device
// scale and one sub-pixel phase (in eighths of a pixel); a painter with
// another scale or phase needs them made again. With snap the phase is
// ignored and the image lands on the nearest whole pixel (for soft shapes).
class IsoKeptImage
{
public:
    explicit IsoKeptImage(bool snap = false) : m_snap(snap) {}

    // Whether p draws with a plain scale and translation (anything else is
    // replayed as vectors).
    static bool drawable(const QPainter &p);
    // p's sub-pixel phase as one number (0..63), or -1 when p cannot take an
    // image.
    static int phaseOf(const QPainter &p);
    // Whether the pixels fit drawing on p now.
    bool fits(const QPainter &p) const;
    // Takes p's scale and phase and sizes the pixels for list; they are
    // empty until rasterise. False when p cannot take an image.
    bool prepare(const IsoDisplayList &list, const QPainter &p);
    // The same for a drawing within bounds (canvas units).
    bool prepare(const QRectF &bounds, const QPainter &p);
    // Draws list into the prepared pixels. Touches nothing but this object
    // and reads list: several kept images may be rasterised at once.
    void rasterise(const IsoDisplayList &list);
    // Draws into the prepared pixels with draw, which paints in the same
    // units as the painter given to prepare.
    void rasterise(const std::function<void(QPainter &)> &draw);
    // Draws the pixels at p's current position (same scale and phase).
    void draw(QPainter &p) const;
    // Prepares and rasterises when the pixels do not fit, then draws them;
    // replays the list when p cannot take an image.
    void drawList(QPainter &p, const IsoDisplayList &list);
    // Rasterises several prepared images on the thread pool.
    static void rasteriseAll(const std::vector<std::pair<IsoKeptImage *, const IsoDisplayList *>> &jobs);
    static void rasteriseAll(const std::vector<std::pair<IsoKeptImage *, std::function<void(QPainter &)>>> &jobs);

    bool ready() const { return m_ready; }
    void reset() { *this = IsoKeptImage(m_snap); }
    // How often the pixels were made.
    int renders() const { return m_renders; }

private:
    struct Place
    {
        double scale = 0;
        int phaseX = 0;
        int phaseY = 0;
        QPoint whole;
    };
    std::optional<Place> placeOf(const QPainter &p) const;

    bool m_snap = false;
    bool m_ready = false;
    double m_scale = 0;
    int m_phaseX = 0;
    int m_phaseY = 0;
    qreal m_dpr = 1;
    // The pixels' rectangle relative to the whole-pixel position.
    QRect m_rect;
    QImage m_image;
    int m_renders = 0;
};
