#pragma once

#include <functional>

// Runs work over the rows of a large image in bands at once on the global
// thread pool while the calling thread waits (a band the pool cannot take runs
// on the caller). The work must touch only pixels of its own rows.
class RasterBands
{
public:
    // work(firstRow, rowCount) per band. Band count: the pool's free threads,
    // at most `maxBands`, and no band under 32 rows.
    static void rows(int height, const std::function<void(int first, int count)> &work, int maxBands = 8);
};
