/*
 * Turns native scan codes into HID keyboard usages, and such usages into hot key names. usageOf()
 * picks the Windows or the X11 lookup at compile time; both try their own table of extra keys and
 * then the shared base table, and give none when neither has the key. Tables hold bare usage ids,
 * and usage() adds the keyboard page on the way out. The tables are built on first use and never
 * change afterwards.
 */
#include "features/agents/physical_key.h"

#include <QHash>
#include <QKeyEvent>

namespace {

using PhysicalKey::keyboardPage;

// Set-1 scan codes of the main block, which Linux's evdev codes share, to
// HID usage ids.
const QHash<quint32, quint32> &baseCodes()
{
    static const QHash<quint32, quint32> table = [] {
        // Scan codes run along the rows of the keyboard while HID letters run alphabetically, so
        // digits and function keys can be filled by counting but letters need the row strings
        // below.
        QHash<quint32, quint32> t;
        // Digits 1..9, 0.
        for (quint32 i = 0; i < 9; ++i)
            t.insert(0x02 + i, 0x1E + i);
        t.insert(0x0B, 0x27);
        // The letter rows, as on the keys.
        const char *rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        // The scan code of the first key in each row. For q that is 0x10, and q is 16 letters
        // after a, so it maps to 0x04 + 16 = 0x14.
        const quint32 starts[] = {0x10, 0x1E, 0x2C};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; rows[r][i]; ++i)
                t.insert(starts[r] + quint32(i), 0x04 + quint32(rows[r][i] - 'a'));
        // F1..F10, F11, F12.
        for (quint32 i = 0; i < 10; ++i)
            t.insert(0x3B + i, 0x3A + i);
        // F11 and F12 do not follow F10 (0x44) in the scan codes, though their usages do follow
        // on.
        t.insert(0x57, 0x44);
        t.insert(0x58, 0x45);
        const std::pair<quint32, quint32> others[] = {
            {0x01, 0x29}, // Escape
            {0x0C, 0x2D}, {0x0D, 0x2E}, // - =
            {0x0E, 0x2A}, // Backspace
            {0x0F, 0x2B}, // Tab
            {0x1A, 0x2F}, {0x1B, 0x30}, // [ ]
            {0x1C, 0x28}, // Enter
            {0x1D, 0xE0}, // left Control
            {0x27, 0x33}, {0x28, 0x34}, {0x29, 0x35}, // ; ' `
            {0x2A, 0xE1}, // left Shift
            {0x2B, 0x31}, // backslash
            {0x33, 0x36}, {0x34, 0x37}, {0x35, 0x38}, // , . /
            {0x36, 0xE5}, // right Shift
            {0x38, 0xE2}, // left Alt
            {0x39, 0x2C}, // Space
            {0x3A, 0x39}, // Caps Lock
        };
        for (const auto &[code, usage] : others)
            t.insert(code, usage);
        return t;
    }();
    return table;
}

std::optional<quint32> usage(quint32 id)
{
    return keyboardPage | id;
}

} // namespace

std::optional<quint32> PhysicalKey::fromWindowsScanCode(quint32 scanCode)
{
    static const QHash<quint32, quint32> extended = {
        {0x11D, 0xE4}, // right Control
        {0x138, 0xE6}, // right Alt
        {0x15B, 0xE3}, {0x15C, 0xE7}, // logo keys
        {0x11C, 0x58}, // keypad Enter
        {0x147, 0x4A}, {0x148, 0x52}, {0x149, 0x4B}, {0x14B, 0x50}, {0x14D, 0x4F}, {0x14F, 0x4D},
        {0x150, 0x51}, {0x151, 0x4E}, {0x152, 0x49}, {0x153, 0x4C}, // navigation block
        // F13..F24.
        {0x64, 0x68}, {0x65, 0x69}, {0x66, 0x6A}, {0x67, 0x6B}, {0x68, 0x6C}, {0x69, 0x6D},
        {0x6A, 0x6E}, {0x6B, 0x6F}, {0x6C, 0x70}, {0x6D, 0x71}, {0x6E, 0x72}, {0x76, 0x73},
    };
    // The code is looked up whole, with its 0x100 bit. Stripping that bit would turn right Control
    // (0x11D) into left Control (0x1D).
    if (const auto it = extended.constFind(scanCode); it != extended.cend())
        return usage(*it);
    if (const auto it = baseCodes().constFind(scanCode); it != baseCodes().cend())
        return usage(*it);
    return std::nullopt;
}

std::optional<quint32> PhysicalKey::fromX11KeyCode(quint32 keyCode)
{
    // The subtraction below is unsigned and would wrap round to a huge number for these codes.
    if (keyCode < 8)
        return std::nullopt;
    // X11 key codes are evdev codes plus 8: key code 24 becomes 16 (0x10), which the base table
    // maps to the q key.
    const quint32 evdev = keyCode - 8;
    static const QHash<quint32, quint32> others = {
        {97, 0xE4}, // right Control
        {100, 0xE6}, // right Alt
        {125, 0xE3}, {126, 0xE7}, // logo keys
        {96, 0x58}, // keypad Enter
        {102, 0x4A}, {103, 0x52}, {104, 0x4B}, {105, 0x50}, {106, 0x4F}, {107, 0x4D},
        {108, 0x51}, {109, 0x4E}, {110, 0x49}, {111, 0x4C}, // navigation block
    };
    if (const auto it = others.constFind(evdev); it != others.cend())
        return usage(*it);
    // Both ranges are contiguous, so counting is enough: 183 gives 0x68 and 194 gives 0x73.
    if (evdev >= 183 && evdev <= 194) // F13..F24
        return usage(0x68 + evdev - 183);
    if (const auto it = baseCodes().constFind(evdev); it != baseCodes().cend())
        return usage(*it);
    return std::nullopt;
}

std::optional<quint32> PhysicalKey::usageOf(const QKeyEvent &event)
{
#ifdef Q_OS_WIN
    return fromWindowsScanCode(event.nativeScanCode());
#else
    return fromX11KeyCode(event.nativeScanCode());
#endif
}

bool PhysicalKey::isModifierUsage(quint32 usage)
{
    // The eight modifiers have adjacent ids, 0xE0 to 0xE7. The bounds carry the page too, so a
    // bare id without it is not a modifier.
    return usage >= (keyboardPage | 0xE0) && usage <= (keyboardPage | 0xE7);
}

std::optional<QString> hidUsageKeyName(quint32 usage)
{
    // Ids mean something else on other usage pages, so the page is checked before the id is read.
    if ((usage >> 16) != 0x07)
        return std::nullopt;
    const quint32 id = usage & 0xFFFF;
    if (id >= 0x04 && id <= 0x1D)
        return QString(QChar(char16_t(u'a' + (id - 0x04))));
    if (id >= 0x1E && id <= 0x26)
        return QString(QChar(char16_t(u'1' + (id - 0x1E))));
    // In HID the 0 key comes after 9, so the formula above would give the character after '9'
    // here.
    if (id == 0x27)
        return QStringLiteral("0");
    if (id >= 0x3A && id <= 0x45)
        return QStringLiteral("f") + QString::number(id - 0x3A + 1);
    return std::nullopt;
}
