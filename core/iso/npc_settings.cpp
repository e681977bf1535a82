/*
 * Reads and writes the guests' switch and speech lines as two text values in the store, cleaning
 * the lines on the way in.
 */
#include "core/iso/npc_settings.h"

#include "core/store.h"

namespace {

const QString kOnKey = QStringLiteral("npc.on");
const QString kLinesKey = QStringLiteral("npc.lines");

// The first maxLineLength UTF-16 units, cut before a pair the cut would split.
QString cutLine(const QString &line)
{
    if (line.size() <= NpcSettings::maxLineLength)
        return line;
    // If a pair occupies units 89 and 90, the cut moves from 90 to 89 and drops the whole pair.
    // Reading at(end) is valid because the line is longer than the limit.
    qsizetype end = NpcSettings::maxLineLength;
    if (line.at(end - 1).isHighSurrogate() && line.at(end).isLowSurrogate())
        --end;
    return line.left(end);
}

} // namespace

QStringList NpcSettings::parseLines(const QString &text)
{
    QStringList out;
    qsizetype from = 0;
    // Blank lines do not count towards maxLines, as the limit is on lines kept.
    while (from <= text.size() && out.size() < maxLines) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        const QString line = text.mid(from, end - from).trimmed();
        if (!line.isEmpty())
            out.push_back(cutLine(line));
        from = end + 1;
    }
    return out;
}

NpcSettings NpcSettings::load(BraxStore &store)
{
    NpcSettings settings;
    settings.on = store.getMeta(kOnKey).value_or(QString()) != QLatin1String("0");
    settings.lines = parseLines(store.getMeta(kLinesKey).value_or(QString()));
    return settings;
}

void NpcSettings::save(const NpcSettings &settings, BraxStore &store)
{
    store.setMeta(kOnKey, settings.on ? QStringLiteral("1") : QStringLiteral("0"));
    // Lines are written untrimmed and uncut; parseLines cleans them on the next load.
    store.setMeta(kLinesKey, settings.lines.mid(0, maxLines).join(QLatin1Char('\n')));
}
