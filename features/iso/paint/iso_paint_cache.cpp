/*
 * Drops cached drawings at three levels: item pictures, group-level entries, or everything.
 * keepEntries instead prunes the keyed tables to the entries still in use.
 */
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
    groupOrders.clear();
    washPics.clear();
    ledPics.clear();
}

void IsoPaintCache::keepEntries(const QSet<quint64> &keys)
{
    const auto keep = [&](auto &hash) {
        // erase returns the next entry, so the iterator advances only when the current one is
        // kept.
        for (auto it = hash.begin(); it != hash.end();) {
            if (keys.contains(it.key()))
                ++it;
            else
                it = hash.erase(it);
        }
    };
    keep(itemPics);
    keep(groupPics);
    keep(washPics);
    keep(ledPics);
    keep(groupOrders);
}

void IsoPaintCache::dispose()
{
    clearItemPictures();
    clearGroups();
    entryKeys.clear();
    entryScene = 0;
    staticPic.reset();
    staticSig.reset();
    staticParts.clear();
    staticDirty.clear();
    // With the static picture gone, no partial update is possible, so everything is marked dirty.
    staticDirtyAll = true;
    staticFrom.reset();
    pixelImage = QImage();
    pixelKey.reset();
    tiles.clear();
    sprites.clear();
}
