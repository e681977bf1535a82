#pragma once

#include "core/floor_item.h"
#include "core/iso/iso_area.h"
#include "core/models.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// What a guest does while standing at a spot.
enum class NpcActivity { look, wave, dance, selfie, drink, handheld, stretch, pose };
inline constexpr int npcActivityCount = 8;
QString toText(NpcActivity activity);

// A hall cell (or, for approach cells, one just outside it).
struct NpcCell
{
    int x = 0;
    int y = 0;

    bool operator==(const NpcCell &) const = default;
};

// The guest simulation's integer mix: 31 bits out, only the low 31 bits of
// v matter.
std::uint32_t mix31(std::int64_t v);

// The static world guests walk in, made from the layout: blocked cells, the
// entry door with its two approach cells outside, the cells reachable from
// it and up to 40 stand spots with their facings and activities.
// Directions by index: 0 north (0, -1), 1 east, 2 south, 3 west.
class NpcWorld
{
public:
    static constexpr int maxSpots = 40;

    NpcWorld() = default;
    static NpcWorld build(const std::vector<FloorItem> &items, const std::vector<Device> &devices,
                          const IsoArea &area);

    IsoArea area;
    NpcCell entry;
    // The far cell first; empty for the bottom-row fallback entry.
    std::vector<NpcCell> approach;
    std::vector<NpcCell> spots;
    // Cell index -> direction of the first blocked neighbour, for every
    // candidate spot.
    std::unordered_map<int, int> facing;
    std::vector<char> walkable;
    std::unordered_map<int, NpcActivity> activities;

    bool canWalk() const { return spots.size() >= 2; }
    int npcCount() const;
    int cellIndex(int x, int y) const { return y * area.w() + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < area.w() && y < area.h(); }
    bool isWalkable(int x, int y) const;
    // The breadth-first cell path from a to b over walkable cells (both
    // ends included), or none.
    std::optional<std::vector<NpcCell>> pathBetween(const NpcCell &a, const NpcCell &b) const;
};
