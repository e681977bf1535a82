#pragma once

#include "core/item_kind.h"

#include <QString>

#include <optional>
#include <utility>

class SqlRow;

// The values an edit of a floor item gives; each one left empty keeps the
// item's own. clearLabel drops the label and wins over a given label.
struct FloorItemEdit
{
    std::optional<qint64> gx;
    std::optional<qint64> gy;
    std::optional<int> w;
    std::optional<int> d;
    std::optional<int> rot;
    std::optional<int> color;
    std::optional<QString> label;
    bool clearLabel = false;
};

// The values of a new floor item; w and d left empty take the kind's default
// size.
struct FloorItemOptions
{
    std::optional<int> w;
    std::optional<int> d;
    int rot = 0;
    int color = 0;
    std::optional<QString> label;
};

// A placed item of the floor plan: one row of floor_items. It stands on the
// rectangle of cells that starts at its corner cell (gx, gy) and extends by its
// footprint.
struct FloorItem
{
    // The longest label kept, in characters.
    static constexpr int maxLabelLength = 30;

    qint64 id = 0;
    ItemKind kind = ItemKind::table;
    qint64 gx = 0;
    qint64 gy = 0;
    int w = 1;
    int d = 1;
    // Quarter turns 0..3; wall-mounted kinds take 0..15.
    int rot = 0;
    // 0 is the kind's own colour, 1..8 one of the scene's item colours.
    int color = 0;
    std::optional<QString> label;

    // Reads a floor_items row; a kind name that names no kind reads as table.
    static FloorItem fromRow(const SqlRow &row);

    // The size on the grid (width along x, depth along y): w and d swap for an
    // odd rotation unless the kind is thin or has a fixed footprint.
    std::pair<int, int> footprint() const;
    // True when the cell lies inside the item's rectangle.
    bool covers(qint64 x, qint64 y) const;
    // A copy with the given values; id and kind never change.
    FloorItem copyWith(const FloorItemEdit &edit) const;

    bool operator==(const FloorItem &) const = default;
};

// A label as it is stored: trimmed, empty as none, cut to its first
// FloorItem::maxLabelLength characters.
std::optional<QString> cleanFloorLabel(const std::optional<QString> &label);
