#pragma once

#include "core/iso/npc_frame.h"
#include "core/iso/npc_kind.h"
#include "core/iso/npc_world.h"

#include <QPointF>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// One walk (path set) or one stand (cell set) of a guest's cycle, covering
// start <= time < end.
struct NpcSeg
{
    double start = 0;
    double end = 0;
    std::optional<std::vector<QPointF>> path;
    std::optional<NpcCell> cell;
    int face = 0;
    NpcActivity activity = NpcActivity::look;
    std::optional<QString> speech;
    double speechAt = 0;
    // Distances along the path: [0, d1, d1 + d2, ...]; [0] for a stand.
    std::vector<double> cum;

    double length() const { return cum.empty() ? 0 : cum.back(); }
};

// One guest's 170 s cycle: its character, its segments in time order and a
// look variant 0..7.
struct NpcPlan
{
    NpcKind kind = NpcKind::scientist;
    std::vector<NpcSeg> segs;
    int variant = 0;
};

// Decides where every guest is and what it does at any moment, from the
// world, the custom lines, the guest index and the time alone. Its only state
// is a cache of at most 64 plans.
class NpcDirector
{
public:
    static constexpr double cycleSeconds = 170;
    static constexpr double guestOffset = 64.93422000000001;
    static constexpr std::size_t maxCachedPlans = 64;

    NpcDirector(NpcWorld world, QStringList lines);

    const NpcWorld &world() const { return m_world; }
    const QStringList &lines() const { return m_lines; }

    // None while the guest is outside the hall or the world has fewer than
    // two spots.
    std::optional<NpcFrame> frameAt(int guest, double t) const;
    const NpcPlan &planFor(int guest, std::int64_t cycle) const;
    NpcPlan buildPlan(int guest, std::int64_t cycle) const;
    void clearPlans() const { m_plans.clear(); }
    std::size_t cachedPlans() const { return m_plans.size(); }

private:
    using WalkMemo = std::map<std::pair<int, int>, std::vector<QPointF>>;
    const std::vector<QPointF> &walk(const NpcCell &a, const NpcCell &b, WalkMemo &memo) const;
    std::vector<NpcSeg> segments(std::uint32_t hash, const QStringList &lines, int stops, WalkMemo &memo) const;

    NpcWorld m_world;
    QStringList m_lines;
    mutable std::map<std::pair<int, std::int64_t>, NpcPlan> m_plans;
};
