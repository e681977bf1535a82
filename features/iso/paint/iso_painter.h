#pragma once

#include "core/iso/iso_env.h"
#include "core/iso/iso_scene.h"
#include "core/iso/npc_frame.h"
#include "core/iso/person.h"
#include "features/iso/paint/device_visual.h"
#include "features/iso/paint/iso_ghost.h"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class IsoPaintCache;
class NpcDirector;
class QPainter;

// What one frame of the isometric painter draws with. The floor view passes
// the theme's colours, its switches and the edit marks; the TV map passes
// animate on, pixel off, its fitted zoom and pan and the weather (env).
struct IsoPaintInput
{
    QColor accent;
    bool animate = true;
    QColor background;
    IsoPaintCache *cache = nullptr;
    // Guests the director animates (0 without a director).
    int guestCount = 0;
    qreal dpr = 1;
    // Animation time in seconds.
    double time = 0;
    // Scene canvas units to view pixels.
    qreal zoom = 1;
    // Guest plans; none when animation or guests are off or while editing.
    const NpcDirector *director = nullptr;
    QPointF pan;
    // Seated players per busy device id.
    QHash<qint64, std::vector<Person>> players;
    bool pixel = false;
    const IsoScene *scene = nullptr;
    QColor ink;
    // The look of a device id; called many times a frame: answer from a cache.
    std::function<DeviceVisual(qint64 deviceId)> visual;
    std::optional<QString> selectedKey;
    std::optional<IsoGhost> ghost;
    // The hall cell under the pointer while editing.
    std::optional<QPoint> hoverCell;
    bool edit = false;
    bool showLabels = true;
    QSet<QString> dimKeys;
    std::optional<IsoEnv> env;
};

// Paints one isometric scene into the area a view gives it, layer by layer,
// keeping what is costly in the view's IsoPaintCache. Made anew for every
// frame with the frame's input.
class IsoPainter
{
public:
    explicit IsoPainter(IsoPaintInput input);

    // One frame into (0, 0, size) of the painter. Never throws: a failure
    // draws the background.
    void paint(QPainter &painter, const QSizeF &size);

    // The speech bubbles the guest layer placed during the last paint, for
    // the overlay.
    const std::vector<std::pair<QPointF, NpcFrame>> &bubbles() const { return m_bubbles; }
    const IsoPaintInput &input() const { return m_in; }

private:
    IsoPaintInput m_in;
    std::vector<std::pair<QPointF, NpcFrame>> m_bubbles;
};
