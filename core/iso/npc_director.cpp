/*
 * Works out where a guest of the hall is at a given time, what it does and what it says. Nothing
 * advances from frame to frame: a hash of guest and cycle fixes a plan of alternating walks and
 * stands, and a frame is read off it for the requested time. frameAt finds the cycle, planFor
 * fetches or builds its plan, and the segment covering the moment gives position, facing and
 * speech. Plans are cached, but a rebuilt one comes out the same.
 */
#include "core/iso/npc_director.h"

#include <algorithm>
#include <cmath>

namespace {

// Stays in 0..m - 1 for negative v too, where % alone goes negative: -1 with m = 6 gives 5. m must
// be positive.
std::int64_t posMod(std::int64_t v, std::int64_t m)
{
    const std::int64_t r = v % m;
    return r < 0 ? r + m : r;
}

double len(const std::vector<QPointF> &points)
{
    double sum = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    return sum;
}

QPointF centre(const NpcCell &c)
{
    return QPointF(c.x + 0.5, c.y + 0.5);
}

NpcSeg walkSeg(double start, std::vector<QPointF> points)
{
    NpcSeg seg;
    seg.start = start;
    // The extra 0.5 s makes up for speeding up and slowing down: 4.6 cells at 1.15 per second take
    // 4 + 0.5 = 4.5 s. The shortest walk lasts 1 s. frameAt repeats these numbers and must change
    // with them.
    seg.end = start + std::max(len(points) / 1.15, 0.5) + 0.5;
    seg.cum.reserve(points.size());
    seg.cum.push_back(0);
    for (std::size_t i = 1; i < points.size(); ++i)
        seg.cum.push_back(seg.cum.back() +
                          std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y()));
    seg.path = std::move(points);
    return seg;
}

QPointF raw(const NpcSeg &seg, double u)
{
    const std::vector<QPointF> &p = *seg.path;
    if (p.size() == 1)
        return p.front();
    const double L = seg.length();
    u = std::clamp(u, 0.0, L);
    std::size_t i = 1;
    while (i < p.size() - 1 && u > seg.cum[i])
        ++i;
    const double span = seg.cum[i] - seg.cum[i - 1];
    // A repeated point makes a stretch of length 0, which counts as passed instead of causing a
    // division by zero.
    const double f = span > 0 ? std::clamp((u - seg.cum[i - 1]) / span, 0.0, 1.0) : 1.0;
    return p[i - 1] + (p[i] - p[i - 1]) * f;
}

// Rounds corners by averaging five points up to 0.32 either side of u, with weights 1 2 3 2 1 that
// sum to 9. The blend k fades to 0 over the last 0.36 at both ends, so a walk meets its end points
// exactly.
QPointF smooth(const NpcSeg &seg, double u)
{
    const double L = seg.length();
    const double k = std::clamp(std::min(u, L - u) / 0.36, 0.0, 1.0);
    const QPointF base = raw(seg, u);
    if (k <= 0)
        return base;
    QPointF sum(0, 0);
    for (int j = -2; j <= 2; ++j)
        sum += raw(seg, u + j * 0.16) * (3 - std::abs(j));
    return base + (sum / 9.0 - base) * k;
}

} // namespace

NpcDirector::NpcDirector(NpcWorld world, QStringList lines) : m_world(std::move(world)), m_lines(std::move(lines)) {}

const std::vector<QPointF> &NpcDirector::walk(const NpcCell &a, const NpcCell &b, WalkMemo &memo) const
{
    // Walks repeat while a plan is built again with fewer stops.
    const auto key = std::make_pair(m_world.cellIndex(a.x, a.y), m_world.cellIndex(b.x, b.y));
    if (const auto found = memo.find(key); found != memo.end())
        return found->second;
    std::vector<QPointF> &out = memo[key];
    if (const auto path = m_world.pathBetween(a, b)) {
        out.reserve(path->size());
        for (const NpcCell &c : *path)
            out.push_back(centre(c));
    } else {
        // With no route the two cells are joined by a straight line, so the plan can still go on.
        out = {centre(a), centre(b)};
    }
    return out;
}

// Needs at least one spot, as spots are picked by remainder. Draws depend only on the hash and j,
// so asking for fewer stops leaves the earlier ones unchanged.
std::vector<NpcSeg> NpcDirector::segments(std::uint32_t hash, const QStringList &lines, int stops,
                                          WalkMemo &memo) const
{
    const std::int64_t h = hash;
    const std::int64_t spotCount = static_cast<std::int64_t>(m_world.spots.size());
    std::vector<NpcSeg> segs;
    double T = 0;
    NpcCell current = m_world.entry;
    for (int j = 0; j < stops; ++j) {
        const NpcCell spot = m_world.spots[static_cast<std::size_t>(mix31(h + 977 * j) % spotCount)];
        std::vector<QPointF> points;
        if (j == 0) {
            for (const NpcCell &c : m_world.approach)
                points.push_back(centre(c));
        }
        const std::vector<QPointF> &path = walk(current, spot, memo);
        points.insert(points.end(), path.begin(), path.end());
        segs.push_back(walkSeg(T, std::move(points)));
        T = segs.back().end;

        const int index = m_world.cellIndex(spot.x, spot.y);
        NpcSeg stand;
        const auto act = m_world.activities.find(index);
        stand.activity = act != m_world.activities.end() ? act->second
                                                         : static_cast<NpcActivity>(mix31(h + 31 * j + 5) % 8);
        const double standTime = static_cast<double>(mix31(h + 53 * j) % 7) + 7;
        // Seven remainders out of ten give a line. The check for an empty list also protects the
        // remainder by lines.size().
        if (mix31(h + 71 * j) % 10 < 7 && !lines.isEmpty())
            stand.speech = lines.at(static_cast<qsizetype>(mix31(h + 13 * j + 3) % lines.size()));
        const auto face = m_world.facing.find(index);
        stand.face = face != m_world.facing.end() ? face->second : 2;
        // Counted from the start of the stand, 1.0 to 2.9 s, so a later shift of the plan leaves
        // it alone.
        stand.speechAt = static_cast<double>(mix31(h + j) % 20) / 10 + 1;
        stand.start = T;
        stand.end = T + standTime;
        stand.cell = spot;
        stand.cum = {0.0};
        segs.push_back(std::move(stand));
        T = segs.back().end;
        current = spot;
    }
    // A copy, because the reversed approach is appended and the memo entry has to stay a plain
    // walk for the next attempt.
    std::vector<QPointF> out = walk(current, m_world.entry, memo);
    for (auto it = m_world.approach.rbegin(); it != m_world.approach.rend(); ++it)
        out.push_back(centre(*it));
    segs.push_back(walkSeg(T, std::move(out)));
    return segs;
}

NpcPlan NpcDirector::buildPlan(int guest, std::int64_t cycle) const
{
    // Unsigned arithmetic lets negative or large cycles wrap around without signed overflow.
    const std::uint32_t hash = mix31(static_cast<std::int64_t>(static_cast<std::uint64_t>(guest) * 104729u +
                                                               static_cast<std::uint64_t>(cycle) * 1299709u + 11u));
    NpcPlan plan;
    // The first two terms amount to cycle - guest modulo 6, and the hash adds 0 or 1: guest 1 in
    // cycle 0 gets kind 5 or 0. Reducing the cycle first keeps the product small.
    plan.kind = static_cast<NpcKind>(
        posMod(posMod(5 * std::int64_t(guest), 6) + posMod(7 * posMod(cycle, 6), 6) + (hash & 1), 6));
    QStringList lines = NpcInfo::of(plan.kind).lines;
    lines += m_lines;
    plan.variant = static_cast<int>((hash >> 9) & 7);
    if (m_world.spots.empty())
        return plan;
    WalkMemo memo;
    int stops = 6;
    plan.segs = segments(hash, lines, stops, memo);
    // Drops a stop at a time until the plan ends by 162 s or a single stop is left.
    while (plan.segs.back().end > 162 && stops > 1) {
        --stops;
        plan.segs = segments(hash, lines, stops, memo);
    }
    const double slack = std::max(cycleSeconds - plan.segs.back().end, 0.0);
    if (slack > 0) {
        // The delay stays below both the slack and 9 s: a slack of 4 s gives 0 to 3.999 s. The
        // lower bound of 1 avoids a remainder by zero when the slack is under a millisecond.
        const std::int64_t m =
            std::clamp<std::int64_t>(static_cast<std::int64_t>(std::min(slack * 1000, 9000.0)), 1, 1 << 30);
        const double delay = static_cast<double>(mix31(std::int64_t(hash) + 99) % m) / 1000;
        for (NpcSeg &s : plan.segs) {
            s.start += delay;
            s.end += delay;
        }
    }
    return plan;
}

const NpcPlan &NpcDirector::planFor(int guest, std::int64_t cycle) const
{
    const auto key = std::make_pair(guest, cycle);
    const auto found = m_plans.find(key);
    if (found != m_plans.end())
        return found->second;
    // Clearing comes before the insert so that the new plan survives. References handed out
    // earlier end here, so callers must not keep one across calls.
    if (m_plans.size() > maxCachedPlans)
        m_plans.clear();
    return m_plans.emplace(key, buildPlan(guest, cycle)).first->second;
}

std::optional<NpcFrame> NpcDirector::frameAt(int guest, double t) const
{
    if (!m_world.canWalk() || guest < 0)
        return std::nullopt;
    const double local = t + guest * guestOffset;
    // Rounding down puts negative times in negative cycles, with the time within the cycle still
    // counted from 0.
    const double cycleF = std::floor(local / cycleSeconds);
    // Times no clock reaches are no moment of the hall.
    if (!std::isfinite(cycleF) || std::abs(cycleF) > 1e12)
        return std::nullopt;
    const std::int64_t cycle = static_cast<std::int64_t>(cycleF);
    const double within = local - cycleF * cycleSeconds;
    const NpcPlan &plan = planFor(guest, cycle);
    const auto &segs = plan.segs;
    std::size_t index = segs.size();
    for (std::size_t k = 0; k < segs.size(); ++k) {
        if (segs[k].start <= within && within < segs[k].end) {
            index = k;
            break;
        }
    }
    if (index == segs.size())
        return std::nullopt;
    const NpcSeg &seg = segs[index];
    const double age = within - seg.start;

    NpcFrame f;
    f.kind = plan.kind;
    f.variant = plan.variant;
    f.time = within;
    double alpha = 1;
    if (index == 0 && age < 0.9)
        alpha = age / 0.9;
    if (index == segs.size() - 1 && seg.end - within < 0.9)
        alpha = (seg.end - within) / 0.9;
    f.alpha = std::clamp(alpha, 0.0, 1.0);

    if (!seg.path) {
        f.x = seg.cell->x + 0.5;
        f.y = seg.cell->y + 0.5;
        f.walking = false;
        f.face = seg.face;
        f.activity = seg.activity;
        f.stride = 1;
        if (seg.speech && age >= seg.speechAt) {
            // Speech ends 0.3 s before the stand does. In a 7 s stand with speechAt 2.9 it stops
            // at 6.7, with progress near 0.69.
            const double windowEnd = std::min(seg.end - seg.start - 0.3, seg.speechAt + 5.5);
            if (age < windowEnd) {
                f.speech = seg.speech;
                f.speechProgress = std::clamp((age - seg.speechAt) / 5.5, 0.0, 1.0);
            }
        }
        return f;
    }

    const double L = seg.length();
    const double dur = seg.end - seg.start;
    double u = 0;
    double stride = 1;
    // Under 0.575 cells there is no room for both ramps, so the walk runs at an even pace.
    if (L / 1.15 < 0.5) {
        u = std::clamp(age / dur, 0.0, 1.0) * L;
        stride = 0.7;
    } else if (age < 0.5) {
        u = 1.15 * age * age;
        stride = age / 0.5;
    } else if (age > dur - 0.5) {
        const double r = std::clamp(dur - age, 0.0, 0.5);
        u = L - 1.15 * r * r;
        stride = r / 0.5;
    } else {
        // Continues from the 1.15 * 0.5 * 0.5 = 0.2875 covered while speeding up, so the position
        // does not jump.
        u = (age - 0.5) * 1.15 + 0.2875;
    }
    u = std::clamp(u, 0.0, L);
    f.stride = std::clamp(stride, 0.0, 1.0);
    const QPointF pos = smooth(seg, u);
    f.x = pos.x();
    f.y = pos.y();
    f.walking = true;
    f.activity = NpcActivity::look;

    QPointF dir = smooth(seg, std::min(u + 0.14, L)) - smooth(seg, std::max(u - 0.14, 0.0));
    if (std::abs(dir.x()) + std::abs(dir.y()) < 0.000001)
        dir = raw(seg, std::min(u + 0.3, L)) - raw(seg, std::max(u - 0.3, 0.0));
    // Faces are 0 for -y, 1 for +x, 2 for +y and 3 for -x; a tie goes to x.
    if (std::abs(dir.x()) >= std::abs(dir.y()))
        f.face = dir.x() >= 0 ? 1 : 3;
    else
        f.face = dir.y() >= 0 ? 2 : 0;
    return f;
}
