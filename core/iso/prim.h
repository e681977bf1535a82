#pragma once

#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The isometric grid: 64 x 44 cells in hall space, heights in cell units.
inline constexpr int isoGridW = 64;
inline constexpr int isoGridH = 44;

enum class PrimShape { box, cyl, sphere };
enum class PrimRole { normal, screen, led, glass };

// "PrimShape.box", "PrimRole.screen", ...
QString toText(PrimShape shape);
QString toText(PrimRole role);

// One solid: the box from (x, y, z) of size w x d x h in cells, filled by a
// box, an upright cylinder or a sphere. (fx, fy) is the direction its front
// faces; builders make (0, 1), quarter turns change it.
struct Prim
{
    PrimShape shape = PrimShape::box;
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;
    double d = 0;
    double h = 0;
    quint32 color = 0xFF000000;
    PrimRole role = PrimRole::normal;
    double fx = 0;
    double fy = 1;

    // The canvas points of a screen box's visible front face (top left, top
    // right, bottom right, bottom left); none for a face turned away from the
    // viewer and for anything that is not a screen box.
    std::optional<std::array<QPointF, 4>> screenQuad() const;
    // A copy moved along the floor.
    Prim moved(double dx, double dy) const;

    bool operator==(const Prim &) const = default;
};

using Prims = std::vector<Prim>;

// A box primitive; the shorthand every builder uses.
inline Prim prim(double x, double y, double z, double w, double d, double h, quint32 color,
                 PrimRole role = PrimRole::normal, PrimShape shape = PrimShape::box)
{
    return Prim{shape, x, y, z, w, d, h, color, role, 0, 1};
}

// Canvas offset of a grid point: a cell's top is a diamond 64 x 32 px, one
// height unit rises 36 px.
QPointF isoProject(double x, double y, double z);

// A rectangle on the floor: corner (x, y), w along x, d along y.
struct IsoRect
{
    double x = 0;
    double y = 0;
    double w = 0;
    double d = 0;

    bool operator==(const IsoRect &) const = default;
};

// One clockwise quarter turn (as seen on the canvas) of a rectangle inside a
// box W wide and D deep; the box becomes D wide and W deep.
IsoRect quarterTurn(const IsoRect &r, double boxD);
// n quarter turns (n & 3) of a hall-space rectangle inside the full grid,
// the box alternating between 64 x 44 and 44 x 64: view space.
IsoRect toView(const IsoRect &r, int turns);

// Every primitive given (turns & 3) quarter turns inside a box W x D, in the
// same order.
Prims rotatePrims(const Prims &prims, int turns, double boxW, double boxD);
// Every primitive moved along the floor, in the same order.
Prims movePrims(Prims prims, double dx, double dy);
