// The painting order of whole scenes checked against the line of sight.
#include "core/iso/iso_scene.h"

#include "iso_layout_fixture.h"
#include "literal_depth_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace {

struct Box3
{
    double x0, x1, y0, y1, z0, z1;
};

// The stretch of s over which the line (px, py, 0) + s (1, 1, 8/9) is inside
// the box; a line of sight runs along that direction and the viewer stands at
// growing s.
bool stretch(const Box3 &b, double px, double py, double &s0, double &s1)
{
    s0 = std::max({b.x0 - px, b.y0 - py, b.z0 * 9 / 8});
    s1 = std::min({b.x1 - px, b.y1 - py, b.z1 * 9 / 8});
    return s1 - s0 > 1e-6;
}

struct Span
{
    double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
};

Span screenSpan(const Box3 &b)
{
    Span s;
    for (double x : {b.x0, b.x1}) {
        for (double y : {b.y0, b.y1}) {
            for (double z : {b.z0, b.z1}) {
                const QPointF p = isoProject(x, y, z);
                s.x0 = std::min(s.x0, p.x()), s.x1 = std::max(s.x1, p.x());
                s.y0 = std::min(s.y0, p.y()), s.y1 = std::max(s.y1, p.y());
            }
        }
    }
    return s;
}

IsoBox sortBox(const IsoPlaced &e)
{
    double z = 0;
    if (e.deviceId)
        z = 1;
    else if (e.kind && isWallMounted(*e.kind))
        z = 0.5;
    return IsoBox{e.x0, e.x1, e.y0, e.y1, z};
}

std::string describe(const IsoPlaced &e)
{
    std::ostringstream out;
    out << e.key.toStdString() << " (" << (e.kind ? name(*e.kind).toStdString() : std::string("device")) << " x "
        << e.x0 << ".." << e.x1 << " y " << e.y0 << ".." << e.y1 << " h " << e.height << ")";
    return out.str();
}

// The entries forced out of turn to break a cycle of the relation, found by
// sorting them in the order the scene makes them.
std::set<QString> forcedKeys(const IsoScene &scene, const HallLayout &hall)
{
    std::vector<const IsoPlaced *> made;
    for (const FloorItem &it : hall.items) {
        if (const IsoPlaced *e = scene.byKey(QStringLiteral("i:%1").arg(it.id)); e && it.kind != ItemKind::zone)
            made.push_back(e);
    }
    for (const Device &d : hall.devices) {
        if (const IsoPlaced *e = scene.byKey(QStringLiteral("d:%1").arg(d.id)))
            made.push_back(e);
    }
    std::vector<IsoBox> boxes;
    for (const IsoPlaced *e : made)
        boxes.push_back(sortBox(*e));
    const LiteralDepthSort sorted = literalDepthSort(boxes);
    std::set<QString> out;
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (sorted.forced[i])
            out.insert(made[i]->key);
    }
    return out;
}

// For every pair whose screen outlines overlap, the entry that a line of
// sight through the overlap meets first must be painted later, unless the
// two lie on a cycle of the relation or the nearer one was forced out of
// turn to break a cycle.
void checkOrder(const IsoScene &scene, const HallLayout &hall)
{
    const std::vector<IsoPlaced> &p = scene.placed;
    const std::size_t n = p.size();
    const std::set<QString> forced = forcedKeys(scene, hall);
    std::vector<Box3> boxes;
    std::vector<IsoBox> sorts;
    for (const IsoPlaced &e : p) {
        boxes.push_back({e.x0, e.x1, e.y0, e.y1, 0, e.height});
        sorts.push_back(sortBox(e));
    }
    // Reachability of the relation, for the cycle exemption.
    std::vector<std::vector<char>> reach(n, std::vector<char>(n, 0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j)
            reach[i][j] = i != j && depthRelation(sorts[i], sorts[j]) > 0 ? 1 : 0;
    }
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!reach[i][k])
                continue;
            for (std::size_t j = 0; j < n; ++j)
                reach[i][j] |= reach[k][j];
        }
    }
    int checked = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Span si = screenSpan(boxes[i]);
        for (std::size_t j = i + 1; j < n; ++j) {
            const Span sj = screenSpan(boxes[j]);
            const double x0 = std::max(si.x0, sj.x0), x1 = std::min(si.x1, sj.x1);
            const double y0 = std::max(si.y0, sj.y0), y1 = std::min(si.y1, sj.y1);
            if (x1 <= x0 || y1 <= y0 || (reach[i][j] && reach[j][i]))
                continue;
            // Solids that pass through each other (crossing walls) have no
            // order of their own.
            const Box3 &bi = boxes[i], &bj = boxes[j];
            if (bi.x0 < bj.x1 && bj.x0 < bi.x1 && bi.y0 < bj.y1 && bj.y0 < bi.y1 && bi.z0 < bj.z1 && bj.z0 < bi.z1)
                continue;
            for (int a = 1; a < 12; ++a) {
                for (int b = 1; b < 12; ++b) {
                    const double sx = x0 + (x1 - x0) * a / 12, sy = y0 + (y1 - y0) * b / 12;
                    const double px = (sx / 32 + sy / 16) / 2, py = (sy / 16 - sx / 32) / 2;
                    double i0, i1, j0, j1;
                    if (!stretch(boxes[i], px, py, i0, i1) || !stretch(boxes[j], px, py, j0, j1))
                        continue;
                    if (i1 <= j0 + 1e-9) {
                        if (forced.count(p[j].key))
                            continue;
                        ++checked;
                        ASSERT_LT(i, j) << describe(p[i]) << " hides " << describe(p[j]);
                    } else if (j1 <= i0 + 1e-9) {
                        if (forced.count(p[i].key))
                            continue;
                        ++checked;
                        ADD_FAILURE() << describe(p[i]) << " is painted before " << describe(p[j])
                                      << " but stands in front of it";
                        return;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace

TEST(SceneDepth, NearerEntriesArePaintedLaterOnRandomHalls)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(::testing::Message() << "layout seed " << seed);
        LayoutStore ls;
        const HallLayout hall = randomHall(ls, seed);
        for (int rot = 0; rot < 4; ++rot) {
            for (WallMode mode : {WallMode::autoHeight, WallMode::tall}) {
                SCOPED_TRACE(::testing::Message() << "rot " << rot << " " << toText(mode).toStdString());
                checkOrder(IsoScene::build(hall.area, hall.devices, hall.items, rot, {mode, false}), hall);
            }
        }
    }
}
