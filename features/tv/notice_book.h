#pragma once

#include <QDateTime>

#include <vector>

struct TvNotice;

// Picks the notices the TV board shows now and orders them.
class NoticeBook
{
public:
    // The notices without an end or whose end lies after now, pinned ones
    // first, newer (later in the stored list) before older within each; for
    // an id held twice the later position counts. The input is not changed.
    static std::vector<TvNotice> active(const std::vector<TvNotice> &notices, const QDateTime &now);
};
