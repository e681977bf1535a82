/*
 * Checks that normalizeGameName() trims the ends, turns inner white space into one space and
 * limits a name to 60 characters.
 */
#include "core/game_name.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(GameName, NormalisesWhiteSpaceAndLength)
{
    const QString seventy = QString(70, QLatin1Char('a'));
    // In the last case 59 letters and the space fill the 60 places, so the second trim leaves 59.
    const std::pair<QString, QString> cases[] = {
        {u("  FIFA \t  25  "), u("FIFA 25")},
        {u("Call\n\nof   Duty"), u("Call of Duty")},
        {u("   "), QString()},
        {QString(), QString()},
        {seventy, QString(60, QLatin1Char('a'))},
        // Cut at 60, then trimmed again.
        {QString(59, QLatin1Char('b')) + u(" tail"), QString(59, QLatin1Char('b'))},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(normalizeGameName(in), out);
    }
}
