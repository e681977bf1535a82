#pragma once

#include <QString>

#include <concepts>

// Digit scripts: Persian digits on screen, ASCII digits in data. Typed text may
// hold Persian (U+06F0..U+06F9) or Arabic-Indic (U+0660..U+0669) digits.

// The text with ASCII digits replaced by Persian digits; anything else unchanged.
QString faDigits(const QString &text);
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
QString faDigits(T value)
{
    return faDigits(QString::number(value));
}

// The text with Persian and Arabic-Indic digits replaced by ASCII digits.
QString toLatinDigits(const QString &text);
