#pragma once

#include "core/floor_item.h"
#include "core/iso/city_build.h"
#include "core/iso/depth_sort.h"
#include "core/iso/iso_area.h"
#include "core/iso/prim.h"
#include "core/models.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// How high walls are drawn: lowered where they stand in front of content,
// always tall, always low.
enum class WallMode { autoHeight, tall, low };
QString toText(WallMode mode);
// "هوشمند", "بلند", "کوتاه".
QString label(WallMode mode);

// One entry of a scene, in view space: a floor item, a device or a city
// object with its primitives in painting order.
struct IsoPlaced
{
    bool isCity = false;
    // "i:<item id>", "d:<device id>" or "c:<index in the city's objects>".
    QString key;
    std::optional<qint64> itemId;
    std::optional<qint64> deviceId;
    std::optional<ItemKind> kind;
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    Prims prims;
    std::optional<QString> label;
    int color = 0;
    double height = 0.05;
    std::optional<DeviceModel> model;
    int devRot = 0;
    qint64 gx = 0;
    qint64 gy = 0;
};

struct IsoViewBounds
{
    double x0 = 0;
    double x1 = 0;
    double y0 = 0;
    double y1 = 0;
};

// The hall's floor items and placed devices (and optionally the city around
// them) turned into view space for one view rotation, in painting order.
// A scene is a value: built in one go, replaced by a new build.
class IsoScene
{
public:
    struct Options
    {
        WallMode wallMode = WallMode::autoHeight;
        bool withCity = false;
    };

    // rot is taken & 3. Items or devices that reach outside the 64 x 44 grid,
    // and items of no size, are left out.
    static IsoScene build(const IsoArea &area, const std::vector<Device> &devices,
                          const std::vector<FloorItem> &items, int rot, const Options &options);
    static IsoScene build(const IsoArea &area, const std::vector<Device> &devices,
                          const std::vector<FloorItem> &items, int rot);

    // Tells one build from another (painters key their caches on it): each
    // build takes a new number, a copy keeps it, a default scene has 0.
    quint64 serial = 0;
    int rot = 0;
    int gridW = isoGridW;
    int gridH = isoGridH;
    // Zones, in item order; painted flat under everything.
    std::vector<IsoPlaced> ground;
    // Everything else in painting order.
    std::vector<IsoPlaced> placed;
    IsoArea area;
    std::shared_ptr<const CityBuild> city;

    // ground then placed.
    std::vector<const IsoPlaced *> all() const;
    const IsoPlaced *byKey(const QString &key) const;
    // The hall entries' extent widened by 2 and held to the grid; the hall
    // rectangle when there are none.
    IsoViewBounds bounds() const;
    // The hall (0, 0, w, h) in view space.
    IsoRect hallRect() const;
};

// The wall height an item of the structure category is drawn at: in auto,
// lowered to 0.45 when a content rectangle stands just behind it.
double wallHeightOf(const FloorItem &item, WallMode mode, const std::vector<IsoBox> &content, int rot);
