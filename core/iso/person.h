#pragma once

#include <QtGlobal>

struct IsoPlaced;

// The look of a seated player or of the staff at a desk: stable colours and
// an animation phase derived from a seed.
struct Person
{
    bool style = false;
    quint32 skin = 0;
    quint32 hair = 0;
    quint32 shirt = 0;
    quint32 trousers = 0;
    // Radians, 0.00 .. 6.27.
    double phase = 0;

    // The person of a seed (a session id) at a seat (0 or 1).
    static Person seeded(qint64 seed, int seat);
    // The staff figure of a cashier (seat 0) or office (seat 1) desk entry.
    static Person forPlaced(const IsoPlaced &entry);

    bool operator==(const Person &) const = default;
};
