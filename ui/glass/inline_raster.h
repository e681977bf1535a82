#pragma once

#include <functional>

// Runs painting into images where Qt's raster engine paints it in one piece.
//
// Qt 6.4's raster engine hands every fill of 96 spans or more (a shape over a
// few dozen rows, a rectangle of 96 rows) to QThreadPool::globalInstance() in
// parts and waits for them, unless the painting thread is itself one of that
// pool's threads. Waking the pool costs far more than the small fills of the
// kit, so layers are painted inside one task of that pool, while the calling
// thread waits: one hand-over instead of one per fill.
//
// The work may paint only into images and must not touch widgets, fonts or
// text (text is drawn on the caller's thread). When the pool has no free
// thread, the work runs on the calling thread.
class InlineRaster
{
public:
    static void run(const std::function<void()> &work);
};
