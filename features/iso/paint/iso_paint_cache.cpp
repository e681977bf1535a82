#include "features/iso/paint/iso_paint_cache.h"

void IsoPaintCache::dispose()
{
}
