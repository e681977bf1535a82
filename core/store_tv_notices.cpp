/*
 * Keeps the notice list as one JSON text under a single meta key and reads it back; an absent key
 * reads as an empty list.
 */
#include "core/store.h"
#include "core/tv_notice.h"

namespace {

const QString kNoticesKey = QStringLiteral("tv.notices");

} // namespace

void BraxStore::saveTvNotices(const std::vector<TvNotice> &notices)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < notices.size() && i < std::size_t(TvNotice::maxCount); ++i)
        list.push_back(notices[i].toJson());
    // The replace handler writes U+FFFD for invalid UTF-8, where the default one would throw.
    const std::string text = list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    setMeta(kNoticesKey, QString::fromUtf8(text));
}

std::vector<TvNotice> BraxStore::loadTvNotices()
{
    return TvNotice::listFromText(getMeta(kNoticesKey).value_or(QString()).toUtf8());
}
