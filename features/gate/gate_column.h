#pragma once

#include "core/launcher_palette.h"

#include <QString>

class BraxApp;
class GhostButton;
class QVBoxLayout;
class QWidget;

// The pieces every start-up card is made of, added to its column: the big
// icon, the centred title and the centred muted text.
namespace GateColumn {

QVBoxLayout *newColumn(QWidget *owner);
void addIcon(QVBoxLayout *column, const QString &icon, QColor LauncherPalette::*role);
void addTitle(QVBoxLayout *column, const QString &title, Qt::Alignment align = Qt::AlignHCenter);
void addText(QVBoxLayout *column, const QString &text, Qt::Alignment align = Qt::AlignHCenter);
// The secondary "sign out" button of the start-up cards.
GhostButton *logoutButton(BraxApp &app);

} // namespace GateColumn
