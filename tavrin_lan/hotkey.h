#pragma once

#include <QString>

#include <optional>

// The admin-login hot key of the hall's PCs: two or three distinct modifiers
// among ctrl, shift and alt, in that order, then one key a-z, 0-9 or f1-f12,
// lower case and joined by "+".
inline constexpr char kDefaultHotkey[] = "ctrl+shift+alt+a";

// The canonical form of a typed hot key, or nothing when it is not valid.
std::optional<QString> normalizeHotkey(const std::optional<QString> &text);

// Display form such as "Ctrl + Shift + Alt + A"; the default's label for an
// invalid text.
QString hotkeyLabel(const std::optional<QString> &text);
