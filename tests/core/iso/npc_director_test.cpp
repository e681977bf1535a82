/*
 * Checks the timed visits of guests: the plan of walks and stands for one guest and cycle, and the
 * frame read from it at a given moment. A director is built either from a store layout or from a
 * small open world made by hand. Segment times count from the start of a cycle, while frameAt
 * takes a running clock that is shifted for each guest, so the tests convert between the two. A
 * frame may depend only on the world, the lines, the guest and the time, not on what the plan
 * cache holds. The last test fills an NpcFrame directly and looks at its parts.
 */
#include "core/iso/npc_director.h"

#include "iso_layout_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// A plain world without a layout: every cell walkable, the given spots.
NpcWorld openWorld(std::vector<NpcCell> spots, bool facings)
{
    // The approach list stays empty, so guests begin on the entry cell itself, in the bottom row.
    NpcWorld w;
    w.area = IsoArea(20, 12);
    w.entry = {10, 11};
    w.walkable.assign(20 * 12, 1);
    w.spots = std::move(spots);
    // Facings are keyed by cell index. Leaving them out lets a test see the direction used when a
    // spot has none.
    if (facings) {
        for (const NpcCell &s : w.spots)
            w.facing[w.cellIndex(s.x, s.y)] = 1;
    }
    return w;
}

NpcDirector directorOf(const HallLayout &hall, QStringList lines = {})
{
    return NpcDirector(NpcWorld::build(hall.items, hall.devices, hall.area), std::move(lines));
}

} // namespace

TEST(NpcDirector, PlansFitTheCycleAndStartAndEndOutside)
{
    LayoutStore ls;
    ls.room(4, 4, 12, 9);
    ls.device(6, 6, DeviceModel::pc);
    ls.device(10, 6, DeviceModel::ps5);
    ls.item(14, 8, ItemKind::fridge);
    const NpcDirector director = directorOf(ls.layout());
    const NpcWorld &world = director.world();
    ASSERT_TRUE(world.canWalk());
    // The farther of the two outside cells comes first, so approach[0] is where a visit begins and
    // ends.
    ASSERT_EQ(world.approach.size(), 2u);
    for (int guest = 0; guest < 8; ++guest) {
        for (std::int64_t cycle = 0; cycle < 6; ++cycle) {
            SCOPED_TRACE(::testing::Message() << "guest " << guest << " cycle " << cycle);
            const NpcPlan plan = director.buildPlan(guest, cycle);
            ASSERT_GE(plan.segs.size(), 3u);
            // Walks and stands alternate and a walk comes last, so n stops make 2n + 1 segments:
            // three segments are one stop, thirteen are six.
            const std::size_t stops = (plan.segs.size() - 1) / 2;
            EXPECT_LE(stops, 6u);
            if (stops > 1) {
                EXPECT_LE(plan.segs.back().end, 162 + 9);
            }
            // A plan starts within the first 9 seconds and is over by 170, the cycle length, so it
            // never runs into the guest's next one.
            EXPECT_LE(plan.segs.front().start, 9);
            EXPECT_LE(plan.segs.back().end, 170);
            // No gap may lie between segments, or a guest would have no segment for some moment of
            // the visit.
            for (std::size_t k = 1; k < plan.segs.size(); ++k)
                EXPECT_DOUBLE_EQ(plan.segs[k].start, plan.segs[k - 1].end);
            // Paths run through cell centres, hence the half cell added to each coordinate.
            const QPointF far(world.approach[0].x + 0.5, world.approach[0].y + 0.5);
            EXPECT_EQ(plan.segs.front().path->front(), far);
            EXPECT_EQ(plan.segs.back().path->back(), far);
            EXPECT_GE(plan.variant, 0);
            EXPECT_LE(plan.variant, 7);
        }
    }
}

TEST(NpcDirector, FramesAreAFunctionOfGuestAndTime)
{
    LayoutStore ls;
    const HallLayout hall = randomHall(ls, 5);
    const NpcDirector director = directorOf(hall, {QStringLiteral("سلام")});
    // A second director built from the same input must give equal frames, which would fail if
    // plans drew on any state outside their input.
    const NpcDirector other = directorOf(hall, {QStringLiteral("سلام")});
    for (double t = 0; t < 400; t += 3.7) {
        SCOPED_TRACE(t);
        const auto a = director.frameAt(0, t);
        // Guest 1's clock is guestOffset ahead, so reading it that much earlier gives both guests
        // the same local time. Their plans may still differ, so only the times are compared, and
        // only when both guests are present.
        const auto b = director.frameAt(1, t - NpcDirector::guestOffset);
        ASSERT_EQ(a.has_value(), other.frameAt(0, t).has_value());
        if (a) {
            EXPECT_EQ(*a, *other.frameAt(0, t));
            if (b) {
                EXPECT_NEAR(a->time, b->time, 1e-9);
            }
        }
    }
    EXPECT_LE(director.cachedPlans(), NpcDirector::maxCachedPlans + 1);
}

TEST(NpcDirector, StandsFaceTheirWallSouthWithoutOneAndSpeakInAWindow)
{
    for (bool facings : {false, true}) {
        const NpcDirector director(openWorld({{2, 2}, {8, 3}, {15, 5}}, facings), {QStringLiteral("x")});
        int stands = 0;
        for (std::int64_t cycle = 0; cycle < 20; ++cycle) {
            const NpcPlan &plan = director.planFor(0, cycle);
            for (const NpcSeg &seg : plan.segs) {
                // A segment without a path is a stand; the checks below apply to stands alone.
                if (seg.path)
                    continue;
                ++stands;
                EXPECT_EQ(seg.face, facings ? 1 : 2);
                EXPECT_GE(seg.speechAt, 1.0);
                EXPECT_LE(seg.speechAt, 2.9);
                const double len = seg.end - seg.start;
                EXPECT_GE(len, 7 - 1e-9);
                EXPECT_LE(len, 13 + 1e-9);
                if (!seg.speech)
                    continue;
                // Frame times of this stand, in guest 0's clock.
                const double base = cycle * NpcDirector::cycleSeconds + seg.start;
                // Turns an age within this stand into the time frameAt expects. Guest 0 has no
                // offset, so the cycle start plus the segment start is enough.
                const auto at = [&](double age) { return director.frameAt(0, base + age); };
                EXPECT_FALSE(at(seg.speechAt - 0.05)->speech);
                const auto open = at(seg.speechAt + 0.05);
                ASSERT_TRUE(open->speech);
                // Progress is measured against the full 5.5 seconds, even for a stand whose speech
                // is cut short.
                EXPECT_NEAR(open->speechProgress, 0.05 / 5.5, 1e-9);
                // Speech ends 0.3 seconds before the stand does at the latest. With a 7 second
                // stand and speech at 2.9 it closes at 6.7 instead of 8.4. Sampling 0.05 to either
                // side keeps clear of rounding at the edge.
                const double close = std::min(len - 0.3, seg.speechAt + 5.5);
                EXPECT_TRUE(at(close - 0.05)->speech);
                EXPECT_FALSE(at(close + 0.05)->speech);
            }
        }
        // Makes sure the loops had stands to look at; without it, plans with none would pass.
        EXPECT_GT(stands, 20);
    }
}

TEST(NpcDirector, FadesInOnTheFirstWalkAndOutOnTheLast)
{
    const NpcDirector director(openWorld({{2, 2}, {8, 3}, {15, 5}}, true), {});
    const NpcPlan &plan = director.planFor(0, 0);
    const double start = plan.segs.front().start;
    const double end = plan.segs.back().end;
    // A plan may start right at the beginning of its cycle, which leaves no earlier moment in the
    // cycle to sample.
    if (start > 0.01) {
        EXPECT_FALSE(director.frameAt(0, start - 0.01));
    }
    // The fade takes 0.9 seconds, so the guest is half visible after 0.45 and fully visible at
    // 0.95. The last walk mirrors this.
    EXPECT_NEAR(director.frameAt(0, start + 0.45)->alpha, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(director.frameAt(0, start + 0.95)->alpha, 1);
    EXPECT_NEAR(director.frameAt(0, end - 0.45)->alpha, 0.5, 1e-9);
    EXPECT_FALSE(director.frameAt(0, end + 0.01));
    // The fallback entry has no approach: the guest appears on the entry cell.
    const auto first = director.frameAt(0, start);
    // The entry is cell (10, 11), so its centre is (10.5, 11.5). At the very start a frame exists
    // with alpha 0, which is different from having no frame.
    EXPECT_DOUBLE_EQ(first->x, 10.5);
    EXPECT_DOUBLE_EQ(first->y, 11.5);
    EXPECT_DOUBLE_EQ(first->alpha, 0);
    // No world to walk in: no frames.
    const NpcDirector none(openWorld({{2, 2}}, true), {});
    // One spot is not enough: canWalk needs at least two.
    EXPECT_FALSE(none.frameAt(0, 10));
}

// Eight guests on seeded store layouts, sampled every 0.1 s over two cycles.
TEST(NpcDirector, GuestsWalkOnlyWhereTheyMay)
{
    for (unsigned seed = 11; seed <= 16; ++seed) {
        SCOPED_TRACE(::testing::Message() << "layout seed " << seed);
        LayoutStore ls;
        const HallLayout hall = randomHall(ls, seed);
        const NpcDirector director = directorOf(hall, {QStringLiteral("یک"), QStringLiteral("دو")});
        const NpcWorld &world = director.world();
        if (!world.canWalk())
            continue;
        // Approach cells lie outside the hall, where isWalkable does not cover them, so they are
        // allowed separately.
        std::set<std::pair<int, int>> approach;
        for (const NpcCell &c : world.approach)
            approach.insert({c.x, c.y});
        std::vector<std::optional<NpcFrame>> seen;
        for (int guest = 0; guest < 8; ++guest) {
            std::optional<NpcFrame> last;
            std::int64_t lastCycle = -1;
            for (int step = 0; step <= 3400; ++step) {
                // The time is computed from the step instead of being summed up, so the second
                // pass below asks for exactly the same doubles and can compare frames for
                // equality.
                const double t = step * 0.1;
                const auto f = director.frameAt(guest, t);
                const std::int64_t cycle =
                    static_cast<std::int64_t>(std::floor((t + guest * NpcDirector::guestOffset) / 170));
                if (!f) {
                    // After an absence the guest may reappear elsewhere, so the step length must
                    // not be measured across the gap.
                    last.reset();
                    continue;
                }
                SCOPED_TRACE(::testing::Message() << "guest " << guest << " t " << t);
                const int cx = static_cast<int>(std::floor(f->x));
                const int cy = static_cast<int>(std::floor(f->y));
                ASSERT_TRUE(world.isWalkable(cx, cy) || approach.count({cx, cy}))
                    << "on cell " << cx << "," << cy;
                if (last && cycle == lastCycle) {
                    // At most 0.2 cells in 0.1 seconds, a limit of two cells per second. A change
                    // of cycle is left out because a new visit starts at the entrance again.
                    ASSERT_LE(std::hypot(f->x - last->x, f->y - last->y), 0.2);
                }
                // Guests speak only while standing.
                ASSERT_TRUE(!f->speech || !f->walking);
                ASSERT_GE(f->alpha, 0);
                ASSERT_LE(f->alpha, 1);
                ASSERT_GE(f->stride, 0);
                ASSERT_LE(f->stride, 1);
                // One frame in every 50 steps is kept, the same spacing as in the second pass; the
                // two must match for the frames to line up.
                if (step % 50 == 0)
                    seen.push_back(f);
                last = f;
                lastCycle = cycle;
            }
        }
        // The same frames after the plan cache is cleared.
        director.clearPlans();
        // Only existing frames were stored, so k moves on only when a frame is found. The bound
        // inside the loop catches extra frames, and the final count catches missing ones.
        std::size_t k = 0;
        for (int guest = 0; guest < 8; ++guest) {
            for (int step = 0; step <= 3400; step += 50) {
                const auto f = director.frameAt(guest, step * 0.1);
                if (!f)
                    continue;
                ASSERT_LT(k, seen.size());
                EXPECT_EQ(f, seen[k++]);
            }
        }
        EXPECT_EQ(k, seen.size());
    }
}

TEST(NpcFigure, KindsAndPosesBuildTheirParts)
{
    NpcFrame f;
    // Standing still at a fixed time leaves kind and activity as the only things that change the
    // part count.
    f.walking = false;
    f.time = 1.0;
    struct Case
    {
        NpcKind kind;
        NpcActivity activity;
        std::size_t parts;
    };
    // legs 4, torso 1, extras, head group, arms 4, props, held item
    const Case cases[] = {
        {NpcKind::scientist, NpcActivity::look, 4 + 1 + 2 + 6 + 4 + 1},
        {NpcKind::scientist, NpcActivity::drink, 4 + 1 + 2 + 6 + 4 + 1},
        {NpcKind::teen, NpcActivity::handheld, 4 + 1 + 2 + 4 + 2},
        {NpcKind::commando, NpcActivity::wave, 4 + 1 + 1 + 6 + 4},
        {NpcKind::commander, NpcActivity::dance, 4 + 1 + 1 + 5 + 4},
        {NpcKind::horseman, NpcActivity::stretch, 4 + 1 + 5 + 4 + 1},
        {NpcKind::horseman, NpcActivity::drink, 4 + 1 + 5 + 4 + 1},
        {NpcKind::robot, NpcActivity::pose, 4 + 1 + 4 + 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toText(c.kind).toStdString() + " " + toText(c.activity).toStdString());
        f.kind = c.kind;
        f.activity = c.activity;
        EXPECT_EQ(f.prims().size(), c.parts);
    }
    f.kind = NpcKind::robot;
    f.activity = NpcActivity::look;
    const Prims robot = f.prims();
    // Four legs and the torso take indices 0 to 4, so this is the second part after them.
    EXPECT_EQ(robot[6].role, PrimRole::led);
    EXPECT_EQ(robot[6].color, 0xFF22D3EEu);
    // A selfie flashes for 0.12 s of every 3.2.
    f.activity = NpcActivity::selfie;
    f.time = 3.25;
    // 3.25 is 0.05 into the second period of 3.2 and so within the flash, while 3.4 is 0.2 into it
    // and past the flash. The part that lights up is the last one.
    EXPECT_EQ(f.prims().back().role, PrimRole::led);
    f.time = 3.4;
    EXPECT_EQ(f.prims().back().role, PrimRole::normal);
    // A teen is smaller.
    f.kind = NpcKind::teen;
    EXPECT_NEAR(f.prims()[0].h, 0.306, 1e-12);
}
