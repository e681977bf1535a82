#pragma once

#include <cstddef>
#include <queue>
#include <utility>
#include <vector>

// The floor rectangle and base height by which solids are put in painting
// order.
struct IsoBox
{
    double x0 = 0;
    double x1 = 0;
    double y0 = 0;
    double y1 = 0;
    double z = 0;
};

// The pairwise relation of the sort: 1 when a must be painted before b
// (apart along x, else along y, else the lower first), -1 for the other way,
// 0 when neither.
inline int depthRelation(const IsoBox &a, const IsoBox &b)
{
    constexpr double eps = 0.000001;
    if (a.x1 <= b.x0 + eps)
        return 1;
    if (b.x1 <= a.x0 + eps)
        return -1;
    if (a.y1 <= b.y0 + eps)
        return 1;
    if (b.y1 <= a.y0 + eps)
        return -1;
    if (a.z < b.z)
        return 1;
    if (a.z > b.z)
        return -1;
    return 0;
}

// The order in which items must be painted so that nearer ones cover farther
// ones: a topological order of the pairwise "before" relations (apart along
// x, else along y, else the lower first). Among ready items the one farthest
// back (smallest x0 + x1 + y0 + y1) goes first, ties in the order they became
// ready; a cycle is broken by forcing out the item farthest back (lowest
// index on a tie).
std::vector<std::size_t> depthOrder(const std::vector<IsoBox> &boxes);

template <typename T, typename BoxOf>
std::vector<T> depthSort(const std::vector<T> &items, BoxOf &&boxOf)
{
    std::vector<IsoBox> boxes;
    boxes.reserve(items.size());
    for (const T &item : items)
        boxes.push_back(boxOf(item));
    std::vector<T> out;
    out.reserve(items.size());
    for (std::size_t i : depthOrder(boxes))
        out.push_back(items[i]);
    return out;
}
