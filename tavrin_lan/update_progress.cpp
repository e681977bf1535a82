/*
 * Turns the JSON of a self-update report into an UpdateProgress and back, and words it in Persian
 * for people. fromJson is the gate: a stage outside the fixed list rejects the whole report, while
 * a bad version or message is dropped and the rest kept. isFinished and describe then go by the
 * stage text, so a new stage has to be added to the list, to describe and, if it ends the update,
 * to isFinished.
 */
#include "tavrin_lan/update_progress.h"

#include "tavrin_lan/json_read.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const char *const kStages[] = {"queued",     "checking", "downloading", "verifying", "installing",
                               "done",       "uptodate", "deferred",    "failed"};

// Three dot-separated groups of 1 to 3 ASCII digits.
bool isVersion(const QString &v)
{
    const QStringList groups = v.split(u'.');
    if (groups.size() != 3)
        return false;
    // split keeps empty parts, so "1..2" also gives three groups and is turned away here by its
    // empty middle one.
    for (const QString &g : groups) {
        if (g.isEmpty() || g.size() > 3)
            return false;
        for (QChar c : g)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

} // namespace

std::optional<UpdateProgress> UpdateProgress::fromJson(const nlohmann::ordered_json &value) noexcept
{
    try {
        using namespace JsonRead;
        const auto stage = text(member(value, "stage"));
        if (!stage || std::none_of(std::begin(kStages), std::end(kStages),
                                   [&](const char *s) { return *stage == QLatin1String(s); }))
            return std::nullopt;
        UpdateProgress p;
        p.stage = *stage;
        // Without a usable number pct stays 0. Others are rounded and then held in range, so 99.5
        // becomes 100 and -3 becomes 0.
        if (const auto pct = number(member(value, "pct")))
            p.pct = int(std::clamp(std::round(*pct), 0.0, 100.0));
        if (const auto v = text(member(value, "version")); v && isVersion(*v))
            p.version = *v;
        if (const auto m = text(member(value, "msg"))) {
            // Trimming comes before the cut, so that outer spaces use up none of the 40 characters
            // and a blank message leaves msg unset.
            const QString t = m->trimmed();
            if (!t.isEmpty())
                p.msg = cutText(t, 40);
        }
        return p;
    } catch (...) {
        return std::nullopt;
    }
}

nlohmann::ordered_json UpdateProgress::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["stage"] = JsonRead::str(stage);
    j["pct"] = pct;
    if (version)
        j["version"] = JsonRead::str(*version);
    if (msg)
        j["msg"] = JsonRead::str(*msg);
    return j;
}

bool UpdateProgress::isFinished() const
{
    return stage == u"done" || stage == u"uptodate" || stage == u"failed";
}

QString UpdateProgress::describe() const
{
    const QString v = version.value_or(QString());
    if (stage == u"queued")
        return QStringLiteral("در صف؛ سرویس بهروزرسانی تا چند دقیقهٔ دیگر شروع میکند");
    if (stage == u"checking")
        return QStringLiteral("در حال بررسی نسخهٔ تازه…");
    if (stage == u"downloading")
        return QStringLiteral("در حال دانلود") + (version ? QStringLiteral(" نسخهٔ ") + v : QString());
    if (stage == u"verifying")
        return QStringLiteral("در حال بررسی امضا و سلامت فایل…");
    if (stage == u"installing")
        return QStringLiteral("در حال نصب") + (version ? QStringLiteral(" نسخهٔ ") + v : QString())
            + QStringLiteral("؛ ایجنت خودش دوباره باز میشود");
    if (stage == u"done")
        return QStringLiteral("نصب شد") + (version ? QStringLiteral(" · نسخهٔ ") + v : QString());
    if (stage == u"uptodate")
        return QStringLiteral("ایجنت از قبل بهروز است");
    if (stage == u"deferred")
        return QStringLiteral("مشتری پشت سیستم است؛ بعد از پایان نشست نصب میشود");
    // Reached for "failed" and for a stage that matched nothing above. An unset msg equals none of
    // the three texts and ends at the plain failure line.
    if (msg == QStringLiteral("manifest"))
        return QStringLiteral("ناموفق: فایل نسخه گرفته نشد (اینترنت یا سرور)");
    if (msg == QStringLiteral("rejected"))
        return QStringLiteral("ناموفق: فایل بهروزرسانی معتبر نبود و نصب نشد");
    if (msg == QStringLiteral("install"))
        return QStringLiteral("ناموفق: نصبکننده با خطا تمام شد");
    return QStringLiteral("ناموفق");
}
