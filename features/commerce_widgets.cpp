/*
 * Turns typed text into a 64-bit integer: parseIntText checks it character by character and
 * returns an empty optional on failure, which readIntField flattens to 0.
 */
#include "features/commerce_widgets.h"

#include "core/digits.h"
#include "ui/text_controller.h"

std::optional<qint64> parseIntText(const QString &text)
{
    const QString latin = toLatinDigits(text.trimmed());
    if (latin.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (latin.at(0) == u'+' || latin.at(0) == u'-')
        i = 1;
    // A lone "+" or "-" has no digits and is no number.
    if (i == latin.size())
        return std::nullopt;
    for (qsizetype k = i; k < latin.size(); ++k) {
        if (latin.at(k) < u'0' || latin.at(k) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = latin.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

qint64 readIntField(const TextController &controller)
{
    return parseIntText(controller.text()).value_or(0);
}
