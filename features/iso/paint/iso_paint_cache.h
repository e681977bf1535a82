#pragma once

// What the isometric painter keeps between frames: the recorded and
// rasterised static layer, group and item pictures, depth orders, tinted
// colours. One per view (the floor view, the TV map), owned by it; each
// frame's painter is made anew and handed the same cache.
class IsoPaintCache
{
public:
    IsoPaintCache() = default;
    IsoPaintCache(const IsoPaintCache &) = delete;
    IsoPaintCache &operator=(const IsoPaintCache &) = delete;
    ~IsoPaintCache() { dispose(); }

    // Releases every picture and image with its signature and keys; the
    // raster streak and the counters stay.
    void dispose();

    // How often each costly result was made (the cache rules are tested on
    // these).
    int staticRecords = 0;
    int rasterRenders = 0;
    int pixelRenders = 0;
};
