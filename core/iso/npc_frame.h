#pragma once

#include "core/iso/npc_kind.h"
#include "core/iso/npc_world.h"
#include "core/iso/prim.h"

#include <optional>

// One guest's pose at a moment.
struct NpcFrame
{
    NpcKind kind = NpcKind::scientist;
    double x = 0;
    double y = 0;
    // Direction index: 0 north, 1 east, 2 south, 3 west.
    int face = 2;
    bool walking = false;
    NpcActivity activity = NpcActivity::look;
    // Seconds within the guest's cycle: the figure's animation phase.
    double time = 0;
    double alpha = 1;
    std::optional<QString> speech;
    double speechProgress = 0;
    int variant = 0;
    // Walk intensity 0..1; 1 while standing.
    double stride = 1;

    // The figure in a unit cell (x, y in 0..1, z up), facing north; the
    // caller turns it by face quarter turns and centres it on (x, y).
    Prims prims() const;

    bool operator==(const NpcFrame &) const = default;
};
