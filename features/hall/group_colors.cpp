/*
 * Keeps one shared table of colours and wraps an index into its range before looking it up.
 */
#include "features/hall/group_colors.h"

const std::array<QColor, 6> &groupColors()
{
    static const std::array<QColor, 6> colors = {QColor(0x8B, 0x5C, 0xF6), QColor(0x22, 0xD3, 0xEE),
                                                 QColor(0x34, 0xD3, 0x99), QColor(0xFB, 0xBF, 0x24),
                                                 QColor(0xF4, 0x72, 0xB6), QColor(0xFB, 0x71, 0x85)};
    return colors;
}

int groupColorIndex(int index)
{
    // The remainder keeps the sign: -1 stays -1 and becomes 5, while 7 gives 1.
    const int r = index % 6;
    return r < 0 ? r + 6 : r;
}

QColor groupColor(int index)
{
    return groupColors()[std::size_t(groupColorIndex(index))];
}
