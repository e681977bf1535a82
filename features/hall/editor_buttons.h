#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;

// The last row of an editor: a ghost remove button with a bin icon (only
// when onRemove is given) and the primary "ذخیره" button with a check icon
// filling the rest. The buttons are named "remove" and "save".
QHBoxLayout *editorButtons(const QString &removeLabel, std::function<void()> onRemove, std::function<void()> onSave);
