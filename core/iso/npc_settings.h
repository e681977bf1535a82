#pragma once

#include <QString>
#include <QStringList>

class BraxStore;

// The guests' switch and the operator's own speech lines ("npc.on",
// "npc.lines" in the gamenet's meta table).
struct NpcSettings
{
    static constexpr int maxLines = 30;
    // In UTF-16 units; a cut never splits a surrogate pair.
    static constexpr int maxLineLength = 90;

    bool on = true;
    QStringList lines;

    // Only "0" switches the guests off; the lines are trimmed, empty ones
    // dropped, each cut to maxLineLength, the first maxLines kept.
    static NpcSettings load(BraxStore &store);
    static void save(const NpcSettings &settings, BraxStore &store);
    // The lines of a stored text, read as load reads them.
    static QStringList parseLines(const QString &text);
};
