#include "features/iso/paint/iso_paint_cache.h"

void IsoPaintCache::clearItemPictures()
{
    itemPics.clear();
    itemPicsKey.reset();
}

void IsoPaintCache::clearGroups()
{
    groupPics.clear();
    staff.clear();
    orders.clear();
    washPics.clear();
    ledPics.clear();
}

void IsoPaintCache::dispose()
{
    clearItemPictures();
    clearGroups();
    staticPic.reset();
    staticSig.reset();
    staticParts.clear();
    staticDirty.clear();
    staticDirtyAll = true;
    staticFrom.reset();
    pixelImage = QImage();
    pixelKey.reset();
    tiles.clear();
    sprites.clear();
}
