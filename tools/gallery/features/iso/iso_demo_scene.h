#pragma once

// A small furnished hall for the painter's shots, built with the scene model
// directly: walls and a door, two zones, desks, a TV, LED strips, a neon,
// furniture and devices of every model, with their looks and players.
#include "core/iso/iso_scene.h"
#include "core/iso/npc_director.h"
#include "features/iso/paint/device_visual.h"
#include "features/iso/paint/iso_painter.h"

#include <QHash>
#include <QSizeF>

#include <memory>
#include <vector>

namespace gallery {

struct IsoDemo
{
    IsoArea area{20, 14};
    std::vector<FloorItem> items;
    std::vector<Device> devices;
    QHash<qint64, DeviceVisual> looks;
    QHash<qint64, std::vector<Person>> players;
    std::shared_ptr<NpcDirector> director;

    // The furnished hall; empty: walls only, no devices.
    static IsoDemo make(bool empty = false);
    IsoScene scene(int rot = 0, WallMode mode = WallMode::autoHeight, bool city = false) const;
    // A time at which guest 0..7 speaks at mid-line, or 40.
    double speakingTime() const;
};

// Zoom and pan that fit the scene's bounds into size with a margin.
void fitScene(const IsoScene &scene, const QSizeF &size, IsoPaintInput &in, double margin = 0.92);

} // namespace gallery
