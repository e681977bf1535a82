/*
 * Derives from the floor plan where guests can walk, where they enter and where they stop, and
 * finds paths between those cells. The build marks the blocked cells, floods the space outside the
 * walls, picks an entrance and then floods the walkable cells from it. Stopping spots are chosen
 * last, among walkable cells beside something blocked. Each stage reads the grids filled by the
 * earlier ones, so their order matters. The result depends on the input alone, with a fixed hash
 * in place of random numbers.
 */
#include "core/iso/npc_world.h"

#include <algorithm>
#include <deque>

namespace {

// Steps north, east, south and west. The index doubles as the direction stored in facing, so the
// order must agree with the face numbers of NpcFrame.
constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDy[4] = {-1, 0, 1, 0};

// What a guest does when it stands facing such an item. Kinds without a value still block their
// cells but suggest no activity.
std::optional<NpcActivity> activityOf(ItemKind kind)
{
    switch (kind) {
    case ItemKind::fridge:
    case ItemKind::drinkFridge:
        return NpcActivity::drink;
    case ItemKind::tv:
        return NpcActivity::look;
    case ItemKind::counter:
    case ItemKind::cashier:
    case ItemKind::office:
        return NpcActivity::wave;
    case ItemKind::neon:
        return NpcActivity::selfie;
    default:
        return std::nullopt;
    }
}

} // namespace

QString toText(NpcActivity activity)
{
    static const char *const names[] = {"look", "wave", "dance", "selfie", "drink", "handheld", "stretch", "pose"};
    return QStringLiteral("NpcActivity.") + QLatin1String(names[static_cast<int>(activity)]);
}

// Works in unsigned arithmetic, where overflow wraps by definition, so a value hashes alike on
// every platform. The masks keep the result below 2^31, which the sort keys in build rely on.
std::uint32_t mix31(std::int64_t v)
{
    std::uint32_t h = (static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)) ^ 0x5bd1e995u) & 0x7fffffffu;
    h = ((h ^ (h >> 15)) * 0x2c1b3c6du) & 0x7fffffffu;
    h = ((h ^ (h >> 12)) * 0x297a2d39u) & 0x7fffffffu;
    return h ^ (h >> 15);
}

int NpcWorld::npcCount() const
{
    if (!canWalk())
        return 0;
    // The hall's size sets the number and the spots cap it: 20 x 20 is 400 cells and gives 6, but
    // only 5 if there are 5 spots.
    const int cells = area.w() * area.h();
    const int base = cells < 300 ? 4 : cells < 600 ? 6 : 8;
    return std::min(base, static_cast<int>(spots.size()));
}

bool NpcWorld::isWalkable(int x, int y) const
{
    if (!inside(x, y) || walkable.empty())
        return false;
    return walkable[static_cast<std::size_t>(cellIndex(x, y))] != 0;
}

NpcWorld NpcWorld::build(const std::vector<FloorItem> &items, const std::vector<Device> &devices,
                         const IsoArea &area)
{
    NpcWorld world;
    world.area = area;
    const int w = area.w();
    const int h = area.h();
    const auto inside = [&](qint64 x, qint64 y) { return x >= 0 && y >= 0 && x < w && y < h; };
    const auto at = [&](qint64 x, qint64 y) { return static_cast<std::size_t>(y * w + x); };
    const std::size_t cells = static_cast<std::size_t>(w * h);
    std::vector<char> blocked(cells, 0);
    std::vector<signed char> activity(cells, -1);
    std::vector<NpcCell> doors;

    // Clips the footprint to the grid, so an item at gx -1 with width 3 blocks columns 0 and 1. A
    // later item without an activity leaves the one already stored in a shared cell.
    const auto block = [&](qint64 gx, qint64 gy, qint64 fw, qint64 fd, std::optional<NpcActivity> act) {
        const qint64 x0 = std::max<qint64>(gx, 0);
        const qint64 y0 = std::max<qint64>(gy, 0);
        const qint64 x1 = std::min<qint64>(gx + fw, w);
        const qint64 y1 = std::min<qint64>(gy + fd, h);
        for (qint64 y = y0; y < y1; ++y) {
            for (qint64 x = x0; x < x1; ++x) {
                blocked[at(x, y)] = 1;
                if (act)
                    activity[at(x, y)] = static_cast<signed char>(*act);
            }
        }
    };
    for (const FloorItem &item : items) {
        if (item.kind == ItemKind::zone || isWallMounted(item.kind))
            continue;
        if (item.kind == ItemKind::door) {
            // Far-off rows of a damaged file are no door of this hall.
            if (item.gx >= -2 && item.gy >= -2 && item.gx <= w + 1 && item.gy <= h + 1)
                doors.push_back({static_cast<int>(item.gx), static_cast<int>(item.gy)});
            continue;
        }
        const auto [fw, fd] = item.footprint();
        block(item.gx, item.gy, fw, fd, activityOf(item.kind));
    }
    for (const Device &d : devices) {
        if (!d.gx || !d.gy)
            continue;
        const auto [fw, fd] = footprint(d.effectiveModel(), d.rot & 1);
        block(*d.gx, *d.gy, fw, fd, std::nullopt);
    }

    std::vector<char> isDoor(cells, 0);
    for (const NpcCell &c : doors) {
        if (inside(c.x, c.y))
            isDoor[at(c.x, c.y)] = 1;
    }

    // The space around the hall's walls: reached from the border.
    std::vector<char> outside(cells, 0);
    {
        std::deque<NpcCell> queue;
        // Marks a cell when it is queued, so none is queued twice. Doors stop the flood as blocked
        // cells do; otherwise it would run through the doorway and count the hall's inside as
        // outside.
        const auto seed = [&](int x, int y) {
            if (!blocked[at(x, y)] && !isDoor[at(x, y)] && !outside[at(x, y)]) {
                outside[at(x, y)] = 1;
                queue.push_back({x, y});
            }
        };
        for (int x = 0; x < w; ++x) {
            seed(x, 0);
            seed(x, h - 1);
        }
        for (int y = 0; y < h; ++y) {
            seed(0, y);
            seed(w - 1, y);
        }
        while (!queue.empty()) {
            const NpcCell c = queue.front();
            queue.pop_front();
            for (int k = 0; k < 4; ++k) {
                const int x = c.x + kDx[k], y = c.y + kDy[k];
                if (inside(x, y))
                    seed(x, y);
            }
        }
    }

    const auto open = [&](int x, int y) {
        return inside(x, y) && !blocked[at(x, y)] && !isDoor[at(x, y)] && !outside[at(x, y)];
    };
    // Holds the number of the last search that reached each cell, which saves clearing the grid
    // for every door side tried.
    std::vector<int> seen(cells, 0);
    int stamp = 0;
    const auto regionSize = [&](const NpcCell &c) {
        ++stamp;
        std::deque<NpcCell> queue{c};
        if (inside(c.x, c.y))
            seen[at(c.x, c.y)] = stamp;
        int count = 0;
        while (!queue.empty()) {
            const NpcCell p = queue.front();
            queue.pop_front();
            ++count;
            for (int k = 0; k < 4; ++k) {
                const int x = p.x + kDx[k], y = p.y + kDy[k];
                if (open(x, y) && seen[at(x, y)] != stamp) {
                    seen[at(x, y)] = stamp;
                    queue.push_back({x, y});
                }
            }
        }
        return count;
    };

    std::optional<NpcCell> entry;
    NpcCell start;
    std::vector<char> properDoor(cells, 0);
    bool anyProper = false;
    // Tries each door in four directions and keeps the one leading to the largest region; on a tie
    // the earlier stays. The first pass wants an enclosed cell on one side and the outside on the
    // other, the second just two free cells. For a door at (5, 9) entered northwards, start is (5,
    // 8) and approach is (5, 11), (5, 10), so a guest comes up to the door in a straight line.
    const auto pass = [&](bool first) {
        int best = -1;
        for (const NpcCell &door : doors) {
            for (int k = 0; k < 4; ++k) {
                const NpcCell in{door.x + kDx[k], door.y + kDy[k]};
                const NpcCell out{door.x - kDx[k], door.y - kDy[k]};
                bool ok = false;
                if (first)
                    ok = open(in.x, in.y) && (!inside(out.x, out.y) || outside[at(out.x, out.y)]);
                else
                    ok = inside(in.x, in.y) && !blocked[at(in.x, in.y)] && inside(out.x, out.y) &&
                         !blocked[at(out.x, out.y)];
                if (!ok)
                    continue;
                if (first && inside(door.x, door.y)) {
                    properDoor[at(door.x, door.y)] = 1;
                    anyProper = true;
                }
                const int size = regionSize(in);
                if (size > best) {
                    best = size;
                    entry = door;
                    start = in;
                    world.approach = {{door.x - 2 * kDx[k], door.y - 2 * kDy[k]}, out};
                }
            }
        }
    };
    pass(true);
    if (!entry)
        pass(false);
    if (!entry) {
        // With no usable door, the entrance is a free cell of the last row, searched from the
        // middle to the right and then to the left: for w = 10, columns 5 to 9, then 4 to 0.
        const auto tryCell = [&](int x) {
            if (entry || blocked[at(x, h - 1)])
                return;
            entry = NpcCell{x, h - 1};
            start = *entry;
        };
        for (int x = w / 2; x < w; ++x)
            tryCell(x);
        for (int x = w / 2 - 1; x >= 0; --x)
            tryCell(x);
        world.approach.clear();
    }
    // The whole last row is blocked too. The world goes back with an empty walkable grid and no
    // spots, which isWalkable and npcCount have to cope with.
    if (!entry) {
        world.entry = {0, 0};
        world.approach.clear();
        return world;
    }
    world.entry = *entry;

    world.walkable.assign(cells, 0);
    const bool entryIsStart = *entry == start;
    // Keeps the flood inside the hall. The entry is refused so that the flood cannot pass through
    // it to the other side, and proper doors not chosen are refused likewise. The outside test
    // applies only when a proper door exists, because a hall without closed walls may consist
    // entirely of outside cells.
    const auto admit = [&](int x, int y) {
        if (!inside(x, y) || blocked[at(x, y)] || world.walkable[at(x, y)])
            return false;
        if (x == entry->x && y == entry->y && !entryIsStart)
            return false;
        if (anyProper && (outside[at(x, y)] || properDoor[at(x, y)]))
            return false;
        return true;
    };
    {
        std::deque<NpcCell> queue;
        if (inside(start.x, start.y) && !blocked[at(start.x, start.y)]) {
            world.walkable[at(start.x, start.y)] = 1;
            queue.push_back(start);
        }
        while (!queue.empty()) {
            const NpcCell c = queue.front();
            queue.pop_front();
            for (int k = 0; k < 4; ++k) {
                const int x = c.x + kDx[k], y = c.y + kDy[k];
                if (admit(x, y)) {
                    world.walkable[at(x, y)] = 1;
                    queue.push_back({x, y});
                }
            }
        }
    }
    // Added after the flood, so the door is a valid end for paths although nothing was flooded
    // through it.
    if (inside(entry->x, entry->y))
        world.walkable[at(entry->x, entry->y)] = 1;

    struct Candidate
    {
        std::int64_t key;
        NpcCell cell;
    };
    std::vector<Candidate> candidates;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!world.walkable[at(x, y)] || (x == entry->x && y == entry->y))
                continue;
            // The first blocked side in the order north, east, south, west decides both facing and
            // activity; the break ignores the rest, so a cell becomes a candidate once.
            for (int k = 0; k < 4; ++k) {
                const int nx = x + kDx[k], ny = y + kDy[k];
                if (!inside(nx, ny) || !blocked[at(nx, ny)])
                    continue;
                const int index = world.cellIndex(x, y);
                world.facing[index] = k;
                const signed char act = activity[at(nx, ny)];
                if (act >= 0)
                    world.activities[index] = static_cast<NpcActivity>(act);
                // Hashes are below 2^31, so adding 2^40 sorts cells without an activity behind all
                // those with one. Within each group the hash scatters the order across the hall.
                const std::int64_t key =
                    static_cast<std::int64_t>(mix31(std::int64_t(y) * 131 + std::int64_t(x) * 7)) +
                    (act >= 0 ? 0 : (std::int64_t(1) << 40));
                candidates.push_back({key, {x, y}});
                break;
            }
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.key < b.key; });
    for (const Candidate &c : candidates) {
        if (world.spots.size() >= maxSpots)
            break;
        // Spots must be at least 3 steps apart, counted along the grid: (4, 4) rules out (5, 5) at
        // distance 2 but allows (6, 5) at 3. Candidates with smaller keys win.
        const bool farEnough = std::all_of(world.spots.begin(), world.spots.end(), [&](const NpcCell &s) {
            return std::abs(s.x - c.cell.x) + std::abs(s.y - c.cell.y) > 2;
        });
        if (farEnough)
            world.spots.push_back(c.cell);
    }
    return world;
}

// Breadth-first search, so the path has the fewest steps possible; it includes both ends. Equal
// cells return a single-cell path before the walkable test, even for a cell that is not walkable.
// None means that an end is not walkable or cannot be reached.
std::optional<std::vector<NpcCell>> NpcWorld::pathBetween(const NpcCell &a, const NpcCell &b) const
{
    if (a == b)
        return std::vector<NpcCell>{a};
    if (!isWalkable(a.x, a.y) || !isWalkable(b.x, b.y))
        return std::nullopt;
    const int w = area.w();
    // Predecessor of each cell: -2 is not reached yet and -1 marks the origin, where the walk back
    // from the target stops. That walk yields the path in reverse.
    std::vector<int> pred(walkable.size(), -2);
    std::deque<int> queue{cellIndex(a.x, a.y)};
    pred[static_cast<std::size_t>(queue.front())] = -1;
    const int target = cellIndex(b.x, b.y);
    bool found = false;
    while (!queue.empty()) {
        const int c = queue.front();
        queue.pop_front();
        if (c == target) {
            found = true;
            break;
        }
        const int cx = c % w, cy = c / w;
        for (int k = 0; k < 4; ++k) {
            const int x = cx + kDx[k], y = cy + kDy[k];
            if (!isWalkable(x, y))
                continue;
            const int n = cellIndex(x, y);
            if (pred[static_cast<std::size_t>(n)] != -2)
                continue;
            pred[static_cast<std::size_t>(n)] = c;
            queue.push_back(n);
        }
    }
    if (!found)
        return std::nullopt;
    std::vector<NpcCell> path;
    for (int c = target; c != -1; c = pred[static_cast<std::size_t>(c)])
        path.push_back({c % w, c / w});
    std::reverse(path.begin(), path.end());
    return path;
}
