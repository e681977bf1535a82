#pragma once

#include "core/iso/prim.h"

#include <vector>

// A straight lane from (x1, y1) to (x2, y2), in view-space cells.
struct Track
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;

    // Runs mostly along x.
    bool horizontal() const;
    // +1 towards growing x (horizontal) or growing y, else -1.
    int direction() const;
    double length() const;

    bool operator==(const Track &) const = default;
};

// One car or pedestrian: where on its track it stands at time 0, its speed
// in cells per second, the seed of its colours and its kind (0 car, 1 van,
// 2 bus; 0 for pedestrians).
struct Mover
{
    Track track;
    double offset = 0;
    double speed = 0;
    int seed = 0;
    int kind = 0;

    bool operator==(const Mover &) const = default;
};

// A mover at one moment: its primitives placed in the scene and its position.
struct CityActor
{
    Prims prims;
    double x = 0;
    double y = 0;
};

// The city's traffic: cars on the road lanes, people on the sidewalks and
// the plaza. Motion is a pure function of time.
struct CityLife
{
    std::vector<Mover> cars;
    std::vector<Mover> walkers;

    // Every car, then every pedestrian, at t seconds.
    std::vector<CityActor> actorsAt(double t) const;

    // Where a mover stands at t: offset + speed * t along its track, wrapped.
    static std::pair<double, double> positionAt(const Mover &mover, double t);
    static Prims carPrims(const Mover &mover, double x, double y);
    static Prims walkerPrims(const Mover &mover, double x, double y, double t);
};
