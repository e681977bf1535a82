/*
 * Checks how a typed hotkey is brought to one canonical spelling and how that is shown to people.
 * Whatever does not normalize gets the label of the default hotkey.
 */
#include "tavrin_lan/hotkey.h"

#include <gtest/gtest.h>

TEST(Hotkey, Normalize)
{
    // Modifiers come out in the order ctrl, shift, alt, whatever the typed order. "control" counts
    // as ctrl, so naming both is a duplicate. Empty parts between pluses are skipped, but the key
    // must come last and at least two modifiers are needed.
    const struct {
        const char *typed;
        const char *canonical; // nullptr: invalid
    } cases[] = {
        {"Shift + CTRL + B", "ctrl+shift+b"},
        {"control+alt+f12", "ctrl+alt+f12"},
        {"alt+shift+ctrl+9", "ctrl+shift+alt+9"},
        {" ctrl ++ shift + f1 ", "ctrl+shift+f1"},
        {"ctrl+shift+alt+a", "ctrl+shift+alt+a"},
        {"ctrl+a", nullptr},
        {"ctrl+ctrl+a", nullptr},
        {"ctrl+control+a", nullptr},
        {"ctrl+shift+f13", nullptr},
        {"ctrl+shift+f0", nullptr},
        {"ctrl+shift+win+a", nullptr},
        {"ctrl+shift+", nullptr},
        {"ctrl+shift+ab", nullptr},
        {"ctrl+shift+ا", nullptr},
        {"a+ctrl+shift", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto got = normalizeHotkey(QString::fromUtf8(c.typed));
        if (c.canonical)
            EXPECT_EQ(got, std::optional(QString::fromUtf8(c.canonical)));
        else
            EXPECT_FALSE(got.has_value());
    }
    EXPECT_FALSE(normalizeHotkey(std::nullopt).has_value());
}

TEST(Hotkey, Label)
{
    EXPECT_EQ(hotkeyLabel(QStringLiteral("ctrl+alt+f1")), QStringLiteral("Ctrl + Alt + F1"));
    EXPECT_EQ(hotkeyLabel(QStringLiteral("shift+control+f12")), QStringLiteral("Ctrl + Shift + F12"));
    EXPECT_EQ(hotkeyLabel(QStringLiteral("ctrl+shift+7")), QStringLiteral("Ctrl + Shift + 7"));
    // A single modifier is not enough, so this falls back to the same text as no hotkey at all.
    EXPECT_EQ(hotkeyLabel(QStringLiteral("ctrl+x")), QStringLiteral("Ctrl + Shift + Alt + A"));
    EXPECT_EQ(hotkeyLabel(std::nullopt), QStringLiteral("Ctrl + Shift + Alt + A"));
}
