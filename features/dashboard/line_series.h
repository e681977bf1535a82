#pragma once

#include "ui/kit/color_ref.h"

#include <QList>
#include <QString>

#include <optional>

// One line of a small line chart: its name and colour for the legend, its
// values in order (an absent value is a gap in the line) and the unit the
// legend puts after the last value.
struct LineSeries
{
    QString name;
    ColorRef color = &LauncherPalette::accent;
    QList<std::optional<double>> values;
    QString unit;
};
