#pragma once

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <vector>

class QPainter;

// A recorded drawing: what a QPainter drew on an IsoRecorder, kept as plain
// shapes with their state, to be drawn again on any painter (or in bands on
// worker threads). Each shape keeps its bounds so that a replay skips what
// lies outside the target. Opacity layers are kept nested and composited
// through an image at the target's resolution.
class IsoDisplayList
{
public:
    struct State
    {
        QPen pen;
        QBrush brush;
        QTransform transform;
        bool antialias = true;
        bool smoothPixmaps = false;
        qreal opacity = 1;
        // Index into clips, or -1.
        int clip = -1;
    };
    enum class Kind : quint8 { path, polygon, polyline, rects, ellipse, image, layer, list };
    struct Op
    {
        Kind kind = Kind::path;
        int state = 0;
        // Bounds in the recording's coordinates (device space of the recorder).
        QRectF bounds;
        QPainterPath path;
        QPolygonF polygon;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        QRectF rect;
        QImage image;
        QRectF source;
        // Layer: composited at opacity.
        qreal layerOpacity = 1;
        std::shared_ptr<IsoDisplayList> layer;
        // List: another list drawn in place, shared with whoever made it.
        std::shared_ptr<const IsoDisplayList> part;
    };

    bool empty() const { return m_ops.empty(); }
    std::size_t size() const { return m_ops.size(); }
    void clear();
    // Union of the shapes' bounds.
    QRectF bounds() const { return m_bounds; }
    // Adds a whole list, drawn in place after what is here (kept shared).
    void append(std::shared_ptr<const IsoDisplayList> part);

    // Draws the list onto p under p's current transform.
    void replay(QPainter &p) const;
    // Draws the list into image through base (recording coordinates to image
    // pixels), cut into horizontal bands drawn on the global thread pool.
    // The image's pixels are not cleared.
    void rasterise(QImage &image, const QTransform &base, int bands = 0) const;
    // Clears rect of image (pixels) and draws what of the list falls in it,
    // on the calling thread.
    void redraw(QImage &image, const QTransform &base, const QRect &rect) const;

private:
    friend class IsoRecorderEngine;
    friend class IsoRecorder;
    // base maps recording coordinates to p's world; clip is in p's world
    // identity coordinates, dpr from those to device pixels.
    void replayInto(QPainter &p, const QTransform &base, const QRectF &clip, qreal dpr) const;

    std::vector<State> m_states;
    std::vector<QPainterPath> m_clips;
    std::vector<Op> m_ops;
    QRectF m_bounds;
};
