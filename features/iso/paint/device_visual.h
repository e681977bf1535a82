#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the isometric painter knows of one device: its state colour, the two
// lines of its floating tag and the flags of its glow, screens and players.
// The painter asks a look function for it; the floor view and the TV map
// build the looks from their own states.
struct DeviceVisual
{
    // 32-bit ARGB: screen glow, floor ring and tag accent.
    quint32 color = 0xFF8A8F98;
    QString name;
    std::optional<QString> tag;
    bool busy = false;
    bool screenOff = false;
    bool alert = false;
    bool warning = false;

    // The look of an id that has no device: grey, no name, no tag, no flag.
    static DeviceVisual grey() { return {}; }

    bool operator==(const DeviceVisual &) const = default;
};
