#pragma once

#include "features/iso/paint/iso_display_list.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

// The static layer's pixels kept as square tiles for one zoom and density.
// Tiles sit on a grid fixed to the scene's projection origin (in device
// pixels), so a pan draws the same tiles at another offset and only the
// tiles coming into view are rendered. A change of the layer drops just the
// tiles it touches. Tiles are rendered on the global thread pool, the
// calling thread taking its share.
class IsoStaticTiles
{
public:
    // Tile edge in device pixels.
    static constexpr int tileSize = 256;

    // The zoom and density the tiles are for, or none.
    std::optional<quint64> key() const { return m_key; }
    // Drops every tile and takes a new key; scale maps recording units to
    // device pixels, r device pixels to view pixels.
    void reset(quint64 key, double scale, double r);
    void clear();
    // The layer's signature the tiles show.
    std::optional<quint64> signature;

    // Renders the missing tiles that area (device pixels, relative to the
    // origin) touches within the list's bounds; returns how many.
    int ensure(const IsoDisplayList &list, const QRect &area, quint64 use);
    // Draws again where the layer changed (dirty, recording units): in
    // place on the tiles that area touches, the others are dropped. Returns
    // how many tiles were drawn on.
    int repaint(const IsoDisplayList &list, const std::vector<QRectF> &dirty, const QRect &area, quint64 use);
    // Draws the tiles touching area on p, whose current units are view
    // pixels relative to the origin.
    void draw(QPainter &p, const QRect &area) const;
    // Keeps at most maxTiles, dropping those used longest ago.
    void trim(int maxTiles);

    int count() const { return static_cast<int>(m_tiles.size()); }
    bool has(const QPoint &tile) const { return m_tiles.contains(tile); }
    // The tiles that area touches (device pixels) within bounds (recording
    // units).
    QRect tilesOf(const QRect &area, const QRectF &bounds) const;

private:
    struct Tile
    {
        QImage image;
        quint64 lastUse = 0;
    };

    QHash<QPoint, Tile> m_tiles;
    std::optional<quint64> m_key;
    double m_scale = 1;
    double m_r = 1;
};
