/*
 * Checks a typed hot key and rewrites it in one canonical spelling, so that equal combinations
 * compare equal as text. The input is lower-cased, split at "+", trimmed and sorted into flags for
 * the modifiers, from which the result is rebuilt in fixed order. hotkeyLabel builds on that
 * result and falls back to the default key.
 */
#include "tavrin_lan/hotkey.h"

#include <QStringList>

namespace {

// ^([a-z0-9]|f([1-9]|1[0-2]))$
bool isKeyToken(const QString &t)
{
    auto lowerOrDigit = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    };
    if (t.size() == 1)
        return lowerOrDigit(t[0]);
    if (t.size() == 2)
        return t[0] == u'f' && t[1] >= u'1' && t[1] <= u'9';
    if (t.size() == 3)
        return t[0] == u'f' && t[1] == u'1' && t[2] >= u'0' && t[2] <= u'2';
    return false;
}

// Only f1 to f12 go fully upper case among the longer parts; the number test keeps other short
// words starting with f out of that case.
QString displayPart(const QString &part)
{
    if (part.size() == 1)
        return part.toUpper();
    if (part.size() <= 3 && part.startsWith(u'f')) {
        bool ok = false;
        part.mid(1).toInt(&ok);
        if (ok)
            return part.toUpper();
    }
    return part.left(1).toUpper() + part.mid(1);
}

} // namespace

std::optional<QString> normalizeHotkey(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QStringList parts;
    for (const QString &raw : text->toLower().split(u'+')) {
        const QString t = raw.trimmed();
        // Empty pieces are dropped, so "ctrl++alt+a" reads as "ctrl+alt+a".
        if (!t.isEmpty())
            parts.append(t);
    }
    if (parts.size() < 3)
        return std::nullopt;
    const QString key = parts.takeLast();
    if (!isKeyToken(key))
        return std::nullopt;
    bool ctrl = false, shift = false, alt = false;
    for (const QString &m : parts) {
        if (m == u"ctrl" || m == u"control")
            ctrl = true;
        else if (m == u"shift")
            shift = true;
        else if (m == u"alt")
            alt = true;
        else
            return std::nullopt;
    }
    // A repeated modifier makes the flags fewer than the parts: "ctrl+control+alt+a" has 3 parts
    // but 2 flags, and is refused.
    const int distinct = int(ctrl) + int(shift) + int(alt);
    if (distinct < 2 || distinct != parts.size())
        return std::nullopt;
    QStringList out;
    if (ctrl)
        out << QStringLiteral("ctrl");
    if (shift)
        out << QStringLiteral("shift");
    if (alt)
        out << QStringLiteral("alt");
    out << key;
    return out.join(u'+');
}

QString hotkeyLabel(const std::optional<QString> &text)
{
    const QString canonical =
        normalizeHotkey(text).value_or(QString::fromLatin1(kDefaultHotkey));
    QStringList parts;
    for (const QString &p : canonical.split(u'+'))
        parts.append(displayPart(p));
    return parts.join(QStringLiteral(" + "));
}
