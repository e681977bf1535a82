#pragma once

#include <functional>

// Pictures to draw before the next paint, drawn together.
//
// When the palette moves on (every step of a theme blend), every kit element
// needs a new picture of its shapes. Each queues the drawing here while the
// palette change reaches it; the palette scope then flushes the batch once:
// the pictures are drawn on threads of Qt's global pool, several at a time,
// where the raster engine fills each shape in one piece (see InlineRaster),
// while the GUI thread waits once instead of once per picture.
//
// A job may draw only into its own images (shapes and images, no text, no
// widget). flush() runs every queued job and returns when all are done; it is
// also called before a picture that may be queued is used.
class PictureBatch
{
public:
    static void add(std::function<void()> job);
    static bool pending();
    static void flush();
};
