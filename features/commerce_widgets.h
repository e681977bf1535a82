#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class TextController;

// A typed whole number: trimmed, Persian and Arabic-Indic digits read as ASCII,
// an optional leading sign; none when empty, not a whole number or beyond 64 bits.
std::optional<qint64> parseIntText(const QString &text);

// The whole number typed in a field; 0 when empty or unreadable. Never fails.
qint64 readIntField(const TextController &controller);
