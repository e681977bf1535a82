#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;
class TextController;

// A typed whole number: trimmed, Persian and Arabic-Indic digits read as ASCII,
// an optional leading sign; none when empty, not a whole number or beyond 64 bits.
std::optional<qint64> parseIntText(const QString &text);

// The whole number typed in a field; 0 when empty or unreadable. Never fails.
qint64 readIntField(const TextController &controller);

// The caption above a form field: 12.5, bold, muted, 2 px above and 6 below.
QWidget *fieldLabel(const QString &text, QWidget *parent = nullptr);
