/*
 * Turns stored rows into placed items, works out which grid cells an item takes, and derives
 * edited copies and storable labels. covers() relies on footprint(), so rotation is decided in one
 * place. Each function returns a new value and leaves its input as it was.
 */
#include "core/floor_item.h"

#include "core/sql_row.h"

#include <QStringView>

#include <algorithm>
#include <climits>

namespace {

int intOf(qint64 v)
{
    // Saturates instead of wrapping: a stored 3000000000 reads as 2147483647.
    return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

} // namespace

FloorItem FloorItem::fromRow(const SqlRow &row)
{
    FloorItem item;
    item.id = row.integer("id");
    item.kind = itemKindByName(row.optText("kind").value_or(QString())).value_or(ItemKind::table);
    item.gx = row.integer("gx");
    item.gy = row.integer("gy");
    item.w = intOf(row.integer("w"));
    item.d = intOf(row.integer("d"));
    item.rot = intOf(row.integer("rot"));
    item.color = intOf(row.integer("color"));
    item.label = row.optText("label");
    return item;
}

std::pair<int, int> FloorItem::footprint() const
{
    // An odd rot is a quarter or three-quarter turn: w 3, d 1 gives 3 by 1 at rot 2 but 1 by 3 at
    // rot 3.
    if ((rot & 1) && !thin(kind) && !fixedFootprint(kind))
        return {d, w};
    return {w, d};
}

bool FloorItem::covers(qint64 x, qint64 y) const
{
    const auto [fw, fd] = footprint();
    // The far edges are exclusive: gx 4 with width 2 covers x 4 and 5, not 6.
    return gx <= x && x < gx + fw && gy <= y && y < gy + fd;
}

FloorItem FloorItem::copyWith(const FloorItemEdit &edit) const
{
    FloorItem next = *this;
    if (edit.gx)
        next.gx = *edit.gx;
    if (edit.gy)
        next.gy = *edit.gy;
    if (edit.w)
        next.w = *edit.w;
    if (edit.d)
        next.d = *edit.d;
    if (edit.rot)
        next.rot = *edit.rot;
    if (edit.color)
        next.color = *edit.color;
    if (edit.clearLabel)
        next.label.reset();
    else if (edit.label)
        next.label = edit.label;
    return next;
}

std::optional<QString> cleanFloorLabel(const std::optional<QString> &label)
{
    if (!label)
        return std::nullopt;
    const QString trimmed = label->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Count characters, not UTF-16 units, so a pair is never split.
    qsizetype end = 0;
    for (int n = 0; n < FloorItem::maxLabelLength && end < trimmed.size(); ++n)
        end += (trimmed.at(end).isHighSurrogate() && end + 1 < trimmed.size()) ? 2 : 1;
    // A high surrogate in last place counts as one unit, so end never passes the text's size.
    return trimmed.left(end);
}
