#pragma once

#include <QtGlobal>

#include <limits>

// Sequence numbers of one direction of a connection: the inbound guard accepts
// only the number after the last one, the outbound guard hands out 1, 2, 3...
class SeqGuard
{
public:
    bool accept(qint64 seq)
    {
        if (last == std::numeric_limits<qint64>::max() || seq != last + 1)
            return false;
        last = seq;
        return true;
    }

    qint64 next() { return ++last; }

    qint64 last = 0;
};
