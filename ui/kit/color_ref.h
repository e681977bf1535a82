#pragma once

#include "core/launcher_palette.h"

#include <QColor>

// A colour given to an element: a palette role, read at paint time so it
// follows the theme, or a fixed colour.
class ColorRef
{
public:
    using Role = QColor LauncherPalette::*;

    ColorRef(Role role) : m_role(role) {}
    ColorRef(const QColor &fixed) : m_fixed(fixed) {}

    QColor resolve(const LauncherPalette &palette) const { return m_role ? palette.*m_role : m_fixed; }

private:
    Role m_role = nullptr;
    QColor m_fixed;
};
