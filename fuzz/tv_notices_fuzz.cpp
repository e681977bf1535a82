// The stored TV notices ("tv.notices") as the board and the dialog read them:
// at most twenty, each within its limits, and what is written back reads back
// the same.
#include "core/tv_notice.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<TvNotice> notices = TvNotice::listFromText(text);
    if (notices.size() > std::size_t(TvNotice::maxCount))
        std::abort();
    for (const TvNotice &n : notices) {
        if (n.id.isEmpty() || n.id.size() > TvNotice::maxIdLength || n.title.size() > TvNotice::maxTitleLength ||
            n.text.size() > TvNotice::maxTextLength || (n.title.isEmpty() && n.text.isEmpty()) || n.color < 0 ||
            n.color > 5)
            std::abort();
        const std::string written =
            n.toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        const auto back = TvNotice::fromJson(nlohmann::ordered_json::parse(written, nullptr, false));
        if (!back || back->color != n.color || back->pinned != n.pinned || back->until != n.until)
            std::abort();
    }
    return 0;
}
