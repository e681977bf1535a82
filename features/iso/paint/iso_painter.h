#pragma once

#include "core/iso/iso_env.h"
#include "core/iso/iso_scene.h"
#include "core/iso/npc_frame.h"
#include "core/iso/person.h"
#include "features/iso/paint/device_visual.h"
#include "features/iso/paint/iso_ghost.h"
#include "features/iso/paint/iso_draw.h"
#include "features/iso/paint/iso_paint_cache.h"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// A figure's screen bounds (canvas units, widened by 6) and its far edges.
struct IsoFigureRect
{
    QRectF rect;
    double farX = 0;
    double farY = 0;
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

    // Where the grid's projection origin lies on a canvas of this size.
    QPointF origin(const QSizeF &size) const;
    // The pixel style's factor: round(zoom x 2) held to 2..4.
    int pixelScale() const;
    // The static layer's signature for this frame.
    quint64 staticSignature();
    // Environment key of env (0 without).
    static quint64 envKey(const std::optional<IsoEnv> &env);

    // The environment tint of a primitive and of a colour.
    Prim tintPrim(const Prim &p);
    QColor envColour(const QColor &c, bool wet = false) const;
    static QColor envColour(const QColor &c, const std::optional<IsoEnv> &env, bool wet = false);
    // The primitives in a cached depth order.
    Prims orderedPrims(const QString &key, const Prims &prims);
    // The cached depth order itself (indices into prims).
    const std::vector<std::size_t> &orderOf(const QString &key, const Prims &prims);
    // The same for a group picture, under its entry's key.
    const std::vector<std::size_t> &groupOrderOf(quint64 key, const Prims &prims);
    // The key of placed entry j: a hash of what its pictures are drawn from.
    quint64 entryKey(int j);

    // Entry geometry of the animated layers.
    static bool isVisible(const IsoPlaced &e, const QRectF &rect);
    static QRectF entryRect(const IsoPlaced &e, double height);
    static IsoFigureRect primsRect(const Prims &prims);

    // Seated figures.
    static std::optional<std::vector<std::array<double, 3>>> seatsOf(DeviceModel model);
    static Prims playerFigure(DeviceModel model, const Person &person, int seat, double t);
    Prims playerPrims(const IsoPlaced &e, const std::vector<Person> &people, double t) const;

    // LED strips.
    static QColor ledColor(const IsoPlaced &e, double u, double t);
    static QPointF stripPoint(const IsoPlaced &e, double u, double z, double across);

    // The default look of the cashier and office staff desks.
    static DeviceVisual staffVisual();

private:
    void paintFrame(QPainter &p, const QSizeF &size);
    void paintScene(QPainter &p, const QSizeF &size);
    void drawStaticLayer(QPainter &p, const QSizeF &size);
    void rasterStatic(QPainter &p, const QSizeF &size);
    void pixelStatic(QPainter &p, const QSizeF &size);

    // Static layer: recorded part by part into the cache, reusing the parts
    // whose keys are unchanged.
    void recordStatic(quint64 sig);
    void drawCityGround(QPainter &p);
    void drawShell(QPainter &p);
    void drawZone(QPainter &p, const IsoPlaced &z);
    void drawEditGrid(QPainter &p);
    void drawShadow(QPainter &p, const IsoPlaced &e);
    void drawPlate(QPainter &p, const IsoPlaced &e, const DeviceVisual &v);
    void drawSolids(QPainter &p, const IsoPlaced &e);

    // Weather.
    void drawWeather(QPainter &p, const QSizeF &size, double t);

    // Animated devices and players.
    void paintAnimated(QPainter &p, const QRectF &visible);
    void paintDeviceGlow(QPainter &p, const IsoPlaced &e, const DeviceVisual &v, double t);
    void paintDeviceRing(QPainter &p, const IsoPlaced &e, const DeviceVisual &v, double t);
    void paintScreenGlare(QPainter &p, const std::array<QPointF, 4> &q, const IsoPlaced &e, double t);
    // A group's picture for this frame's 1/24 s step.
    IsoGroupPic &groupPicture(int j, const IsoPlaced &e, const DeviceVisual &v, const std::vector<Person> &people,
                              double t);
    // Draws a group picture from its kept pixels.
    void drawGroup(QPainter &p, IsoGroupPic &g);
    // Draws a group's primitives (safe on a worker thread while the group
    // is kept).
    std::function<void(QPainter &)> groupDrawing(const IsoGroupPic &g) const;
    // The people of an entry's group picture, or null when it has none.
    const std::vector<Person> *groupPeople(int j, const IsoPlaced &e, const DeviceVisual &v);
    const std::vector<int> &occludersOf(int j);
    const std::vector<Person> &staffOf(int j, const IsoPlaced &e);

    // Guests and city.
    void paintGuest(QPainter &p, const NpcFrame &f, const QRectF &visible, double t);
    void paintFigure(QPainter &p, const Prims &prims, const IsoFigureRect &fr, double alpha, double t,
                     const std::optional<QString> &orderKey = std::nullopt);
    void paintCity(QPainter &p, const QRectF &visible, double t);
    void paintCityActor(QPainter &p, const Prims &prims, const QRectF &visible, const IsoEnv &env, double t);

    // Labels, tags and bubbles.
    void paintOverlay(QPainter &p, const QSizeF &size);
    void paintZoneLabel(QPainter &p, const IsoPlaced &z);
    void paintDeskTag(QPainter &p, const IsoPlaced &e);
    void paintDeviceTag(QPainter &p, const IsoPlaced &e, const DeviceVisual &v, bool dimmed);
    void paintBubble(QPainter &p, const QPointF &a, const NpcFrame &f);

    // Edit marks.
    void paintHoverCell(QPainter &p, int cx, int cy, const QColor &c);
    void paintSelection(QPainter &p, const IsoPlaced &e);
    void paintGhost(QPainter &p, const IsoGhost &g);

    // Animated items and dust.
    void paintItemEffects(QPainter &p, int j, const IsoPlaced &e, double t);
    void paintScreenContent(QPainter &p, const std::array<QPointF, 4> &q, const IsoPlaced &e, const QColor &c,
                            double t);
    void paintNeon(QPainter &p, const IsoPlaced &e, double t);
    void paintLedStrip(QPainter &p, int j, const IsoPlaced &e, double t);
    IsoWashPic &washPicture(int j, const IsoPlaced &e, double t);
    void paintDust(QPainter &p, const QRectF &visible, double t);

    // A small drawing kept as pixels under a key and drawn at p's current
    // position: recorded by draw on first use. With snap it lands on whole
    // pixels (soft shapes); otherwise each sub-pixel phase is kept apart.
    // With deviceScale the drawing is recorded at p's device scale (texts
    // pick their pixel size from it) and kept for that scale only.
    void drawSprite(QPainter &p, quint64 key, bool snap, const std::function<void(QPainter &)> &draw,
                    bool deviceScale = false);
    quint64 spriteKey(int kind, quint32 argb, qint64 a, qint64 b) const;

    DeviceVisual visualOf(qint64 deviceId) const;
    std::optional<DeviceModel> modelOf(const IsoPlaced &e) const { return e.model; }

    IsoPaintInput m_in;
    // The cache when the input has none.
    std::shared_ptr<IsoPaintCache> m_ownCache;
    IsoPaintCache *m_cache = nullptr;
    // Looks asked this frame.
    mutable QHash<qint64, DeviceVisual> m_visuals;
    std::vector<std::pair<QPointF, NpcFrame>> m_bubbles;
    IsoDrawContext m_ctx;
    QPointF m_origin;
    QRectF m_visible;
};
