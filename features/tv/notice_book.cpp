/*
 * Drops ended notices from a copy of the list, then sorts what is left.
 */
#include "features/tv/notice_book.h"

#include "core/tv_notice.h"

#include <QHash>

#include <algorithm>

std::vector<TvNotice> NoticeBook::active(const std::vector<TvNotice> &notices, const QDateTime &now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    std::vector<TvNotice> kept;
    for (const TvNotice &n : notices) {
        // A notice ending exactly now is already dropped.
        if (!n.until || nowMs < *n.until)
            kept.push_back(n);
    }
    // Built before sorting, which moves the elements. Repeated ids share one position, so equally
    // pinned copies keep their stored order.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < qsizetype(kept.size()); ++i)
        position.insert(kept[std::size_t(i)].id, i);
    std::stable_sort(kept.begin(), kept.end(), [&](const TvNotice &a, const TvNotice &b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        return position.value(a.id) > position.value(b.id);
    });
    return kept;
}
