/*
 * Converts TV notices to and from their stored JSON and enforces their limits on the way in.
 * listFromText parses the whole text and passes each entry to fromJson, which rejects it or
 * returns a notice with trimmed, cut and clamped fields. toJson writes the same short keys; it
 * clamps the colour again but does not cut the texts.
 */
#include "core/tv_notice.h"

#include <algorithm>
#include <limits>

QColor tvNoticeColor(int index)
{
    return QColor::fromRgba(kTvNoticeColors[std::clamp(index, 0, int(kTvNoticeColors.size()) - 1)]);
}

QString cutUtf16(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype end = std::max<qsizetype>(length, 0);
    // With length 3, two letters and a surrogate pair, the cut would fall inside the pair, so only
    // the two letters stay. at(end) is in range because the text is longer than length here.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

namespace {

QString textOf(const nlohmann::ordered_json &value)
{
    return QString::fromUtf8(value.get_ref<const std::string &>());
}

// The integer of a JSON number written without fraction or exponent that
// fits 64 signed bits.
std::optional<qint64> integerOf(const nlohmann::ordered_json &value)
{
    // Tested first because is_number_integer also holds for unsigned numbers; a value above the
    // signed range would wrap to a negative one if read as signed.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

} // namespace

std::optional<TvNotice> TvNotice::fromJson(const nlohmann::ordered_json &value) noexcept
{
    try {
        if (!value.is_object())
            return std::nullopt;
        const auto id = value.find("id");
        const auto t = value.find("t");
        const auto x = value.find("x");
        if (id == value.end() || !id->is_string() || id->get_ref<const std::string &>().empty())
            return std::nullopt;
        if (t == value.end() || !t->is_string() || x == value.end() || !x->is_string())
            return std::nullopt;
        TvNotice notice;
        notice.id = textOf(*id);
        notice.title = textOf(*t).trimmed();
        notice.text = textOf(*x).trimmed();
        // Checked after trimming, so a title and text of spaces alone count as blank. One of the
        // two is enough.
        if (notice.id.isEmpty() || (notice.title.isEmpty() && notice.text.isEmpty()))
            return std::nullopt;
        notice.id = cutUtf16(notice.id, maxIdLength);
        notice.title = cutUtf16(notice.title, maxTitleLength);
        notice.text = cutUtf16(notice.text, maxTextLength);
        if (const auto c = value.find("c"); c != value.end()) {
            // Clamped at full width before narrowing to int, so a huge number becomes 5 and does
            // not wrap. 9 gives 5, -3 gives 0, and 2.0 is no integer and leaves the default 0.
            if (c->is_number_unsigned())
                notice.color = int(std::min<std::uint64_t>(c->get<std::uint64_t>(), 5));
            else if (c->is_number_integer())
                notice.color = int(std::clamp<std::int64_t>(c->get<std::int64_t>(), 0, 5));
        }
        if (const auto p = value.find("p"); p != value.end())
            notice.pinned = p->is_boolean() && p->get<bool>();
        if (const auto u = value.find("u"); u != value.end())
            notice.until = integerOf(*u);
        return notice;
    } catch (...) {
        // The function is noexcept, so an exception from the JSON library or an allocation must
        // end here or it would terminate the program.
        return std::nullopt;
    }
}

nlohmann::ordered_json TvNotice::toJson() const
{
    nlohmann::ordered_json out;
    out["id"] = id.toStdString();
    out["t"] = title.toStdString();
    out["x"] = text.toStdString();
    out["c"] = std::clamp(color, 0, 5);
    out["p"] = pinned;
    // Without an end the key is left out altogether, which fromJson reads back as no end.
    if (until)
        out["u"] = *until;
    return out;
}

std::vector<TvNotice> TvNotice::listFromText(const QByteArray &utf8)
{
    std::vector<TvNotice> notices;
    if (utf8.isEmpty())
        return notices;
    // Parses without exceptions; broken text gives a discarded value, which is not an array and so
    // yields an empty list.
    const nlohmann::ordered_json list = nlohmann::ordered_json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (!list.is_array())
        return notices;
    for (const nlohmann::ordered_json &entry : list) {
        if (std::optional<TvNotice> notice = fromJson(entry))
            notices.push_back(std::move(*notice));
        // Counts the notices kept, not the entries seen: if the first 3 of 25 are unreadable, the
        // 4th to the 23rd are returned.
        if (notices.size() == std::size_t(maxCount))
            break;
    }
    return notices;
}
