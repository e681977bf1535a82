#pragma once

#include <QString>

// Iranian national ids as typed and as stored: ten ASCII digits.

// The digits of a typed text as ASCII digits (Persian and Arabic-Indic digits
// converted); every other character dropped.
QString onlyDigits(const QString &text);
// Ten ASCII digits, not all equal, with a matching check digit.
bool isValidNationalId(const QString &digits);
