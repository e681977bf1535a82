#pragma once

#include <QString>
#include <QStringList>

// The characters a guest can be, by index.
enum class NpcKind { scientist, teen, commando, commander, horseman, robot };
inline constexpr int npcKindCount = 6;
QString toText(NpcKind kind);

// A kind's display name, the colour of its name tag and its own lines.
struct NpcInfo
{
    QString name;
    quint32 color = 0;
    QStringList lines;

    static const NpcInfo &of(NpcKind kind);
};
