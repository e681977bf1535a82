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
    const std::string text = list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    setMeta(kNoticesKey, QString::fromUtf8(text));
}

std::vector<TvNotice> BraxStore::loadTvNotices()
{
    std::vector<TvNotice> notices;
    const QString text = getMeta(kNoticesKey).value_or(QString());
    if (text.isEmpty())
        return notices;
    const nlohmann::ordered_json list = nlohmann::ordered_json::parse(text.toUtf8().toStdString(), nullptr, false);
    if (!list.is_array())
        return notices;
    for (const nlohmann::ordered_json &entry : list) {
        if (std::optional<TvNotice> notice = TvNotice::fromJson(entry))
            notices.push_back(std::move(*notice));
        if (notices.size() == std::size_t(TvNotice::maxCount))
            break;
    }
    return notices;
}
