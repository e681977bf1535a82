#pragma once

#include "core/iso/person.h"
#include "core/iso/prim.h"
#include "features/iso/paint/iso_display_list.h"
#include "features/iso/paint/iso_kept_image.h"
#include "features/iso/paint/iso_static_tiles.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A primitive of a group with the screen look it is drawn with.
struct IsoGroupPrim
{
    Prim prim;
    quint32 screen = 0;
    bool screenOff = false;
};

// A player group's picture: a device, its seated players and the parts of
// the entries in front of it, for one animation frame.
struct IsoGroupPic
{
    // The primitives in drawing order, drawn straight into the kept pixels
    // (on the thread pool), and their bounds in canvas units.
    std::vector<IsoGroupPrim> prims;
    QRectF bounds;
    IsoKeptImage image;
    int frame = 0;
    std::vector<Person> people;
    quint64 scene = 0;
    quint32 colorValue = 0;
    quint64 envKey = 0;
    bool screenOff = false;
};

// An LED strip's wall wash and floor pool for one 1/12 s frame, or its
// band for one 1/24 s frame.
struct IsoWashPic
{
    IsoDisplayList picture;
    IsoKeptImage image;
    int frame = 0;
    // What else the drawing depends on (style, zoom).
    quint64 look = 0;
};

// An entry's solids redrawn in front of a moving figure.
struct IsoItemPic
{
    IsoDisplayList picture;
    IsoKeptImage image;
    // The paint that last drew it (sprites).
    quint64 lastUse = 0;
};

// One piece of the static layer (the shell, an entry's shadow, plate or
// solids) under a key of everything it is drawn from; null when it draws
// nothing.
struct IsoStaticPart
{
    quint64 key = 0;
    std::shared_ptr<const IsoDisplayList> list;
};

// A cached depth order and how often it was used.
struct IsoOrder
{
    std::vector<std::size_t> order;
    int uses = 0;
};

// What the isometric painter keeps between frames: the recorded and
// rasterised static layer, group and item pictures, depth orders, tinted
// colours. One per view (the floor view, the TV map), owned by it; each
// frame's painter is made anew and handed the same cache. Scenes are told
// apart by their build serial; the per-entry pictures are kept under a key
// of what the entry draws, so a rebuilt scene that draws an entry alike
// reuses them.
class IsoPaintCache
{
public:
    static constexpr int maxSprites = 2048;

    IsoPaintCache() = default;
    IsoPaintCache(const IsoPaintCache &) = delete;
    IsoPaintCache &operator=(const IsoPaintCache &) = delete;
    ~IsoPaintCache() { dispose(); }

    // Releases every picture and image with its signature and keys; the
    // raster streak and the counters stay.
    void dispose();
    // The per-entry pictures of the figure layer.
    void clearItemPictures();
    // Group, staff and wash pictures and the depth orders.
    void clearGroups();
    // Drops the per-entry pictures and orders whose entry key is not in
    // keys (those of a new scene).
    void keepEntries(const QSet<quint64> &keys);

    // The static layer, recorded once per signature: its parts in drawing
    // order, each recorded again only when its key changes. staticDirty is
    // where the last recording differs from the one before (recording
    // units; everything when staticDirtyAll), staticFrom that one's
    // signature.
    std::optional<IsoDisplayList> staticPic;
    std::optional<quint64> staticSig;
    std::vector<IsoStaticPart> staticParts;
    std::vector<QRectF> staticDirty;
    bool staticDirtyAll = true;
    std::optional<quint64> staticFrom;
    // Pixel style: the static layer at the low resolution.
    QImage pixelImage;
    std::optional<quint64> pixelKey;
    // Smooth style: the static layer at screen resolution, in tiles.
    IsoStaticTiles tiles;
    std::optional<quint64> candidateKey;
    int candidateStreak = 0;

    quint64 groupScene = 0;
    QHash<int, std::vector<int>> groups;
    // Each placed entry's key: a hash of everything its pictures are drawn
    // from (kind, colour, place, primitives), for the scene entryScene.
    std::vector<quint64> entryKeys;
    quint64 entryScene = 0;
    // Item pictures by entry key, for the environment itemPicsKey.
    std::optional<quint64> itemPicsKey;
    QHash<quint64, IsoItemPic> itemPics;
    QHash<int, QRectF> itemRects;
    quint64 scene = 0;
    // Group pictures by entry key.
    QHash<quint64, IsoGroupPic> groupPics;
    QHash<int, std::vector<Person>> staff;
    QHash<QString, IsoOrder> orders;
    // Depth orders of the group pictures, by entry key.
    QHash<quint64, IsoOrder> groupOrders;
    QHash<quint64, quint32> tints;
    qint64 tintKey = -1;
    // LED washes and bands by entry key.
    QHash<quint64, IsoWashPic> washPics;
    QHash<quint64, IsoWashPic> ledPics;
    // Kept pixels of small recurring drawings (glows, rings, tags), by key.
    QHash<quint64, IsoItemPic> sprites;
    // Paints so far (to tell the sprites still in use).
    quint64 paints = 0;
    quint64 deviceScene = 0;
    std::vector<int> devicePlaced;

    // How often each costly result was made (the cache rules are tested on
    // these).
    int staticRecords = 0;
    // Parts of the static layer recorded (a new signature records only the
    // parts that changed).
    int partRecords = 0;
    // Tiled rasters started at a new zoom or density, and tiles rendered.
    int rasterRenders = 0;
    int tileRenders = 0;
    // Kept tiles drawn on again where a new signature changed the layer.
    int tileRepaints = 0;
    int pixelRenders = 0;
    // Group pictures turned into pixels.
    int groupRenders = 0;
    // Item pictures recorded, LED washes and bands recorded, depth orders
    // worked out.
    int itemRecords = 0;
    int washRecords = 0;
    int orderSorts = 0;
    // Failed paints (each logged once per cache).
    int failures = 0;
};
