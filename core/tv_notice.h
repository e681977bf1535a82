#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <vector>

// The six colours of the TV notices, by a notice's colour index. The notice
// tiles of the board and the swatches of the TV dialog read this one table.
inline constexpr std::array<QRgb, 6> kTvNoticeColors = {0xFF22D3EE, 0xFFF59E0B, 0xFFEC4899,
                                                        0xFF34D399, 0xFFA78BFA, 0xFFEF4444};

// The colour of an index, clamped into the table.
QColor tvNoticeColor(int index);

// A message of the hall's manager for the TV board's notice board, kept in
// meta "tv.notices" as {"id", "t", "x", "c", "p", "u"?}.
struct TvNotice
{
    static constexpr int maxIdLength = 40;
    static constexpr int maxTitleLength = 50;
    static constexpr int maxTextLength = 240;
    static constexpr int maxCount = 20;

    QString id;
    QString title;
    QString text;
    int color = 0; // 0..5
    bool pinned = false;
    std::optional<qint64> until; // epoch milliseconds; none = no end

    // Reads one stored entry leniently: nothing for a non-object, an empty
    // id, a missing or non-text title or text, or both blank. Texts are
    // trimmed and cut (the id is only cut); a colour that is not an integer
    // is 0, others are clamped to 0..5; only the literal true pins; an end
    // that is not an integer is no end. Never throws.
    static std::optional<TvNotice> fromJson(const nlohmann::ordered_json &value) noexcept;
    nlohmann::ordered_json toJson() const;
    // The first maxCount readable entries of a stored list (UTF-8 JSON text);
    // empty for text that is not JSON or JSON that is not an array.
    static std::vector<TvNotice> listFromText(const QByteArray &utf8);

    bool operator==(const TvNotice &) const = default;
};

// The first length UTF-16 units of text, one fewer when the cut would split a
// surrogate pair.
QString cutUtf16(const QString &text, qsizetype length);
