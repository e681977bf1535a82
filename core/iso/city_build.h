#pragma once

#include "core/iso/city_life.h"
#include "core/iso/prim.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

enum class CityGround { base, sidewalk, road, mark, park, plaza };
QString toText(CityGround kind);

// A flat rectangle of the ground; later ones are painted over earlier ones.
struct CityQuad
{
    CityGround kind = CityGround::base;
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    bool operator==(const CityQuad &) const = default;
};

// A static thing of the city: building, tree or lamp.
struct CityObject
{
    // Chimney top of a tall building, where smoke rises.
    std::optional<std::array<double, 3>> light;
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    Prims prims;
    double height = 0;

    bool operator==(const CityObject &) const = default;
};

// The small city around the hall: roads, sidewalks, crossings, blocks of
// buildings and parks, trees, lamps and the lanes of its traffic. Laid out
// from a seed and the rectangle it surrounds; the same inputs give the same
// city.
struct CityBuild
{
    std::vector<std::array<double, 2>> lamps;
    std::vector<CityQuad> ground;
    std::vector<CityObject> objects;
    CityLife life;

    static CityBuild build(int seed, double x0, double x1, double y0, double y1);
    // The chimney tops of the objects that have one, in object order.
    std::vector<std::array<double, 3>> lights() const;
};
