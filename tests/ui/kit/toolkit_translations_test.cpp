/*
 * Checks two things the interface takes from resources: Persian wording for Qt's built-in texts,
 * and glyphs for the icons that screens ask for by name.
 */
#include "ui/kit/toolkit_translations.h"

#include "ui/kit/icons.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QRawFont>

#include <gtest/gtest.h>

// Qt's own texts (a text input's context menu, standard buttons) in Persian.
TEST(ToolkitTranslations, QtsOwnTextsComeInPersian)
{
    ASSERT_TRUE(ToolkitTranslations::install());
    // A second call has to succeed as well, so callers need not track whether it was done.
    EXPECT_TRUE(ToolkitTranslations::install());
    for (const auto &[context, source] : {std::pair{"QWidgetTextControl", "&Copy"}, {"QLineEdit", "&Paste"},
                                          {"QPlatformTheme", "Cancel"}}) {
        const QString text = QCoreApplication::translate(context, source);
        SCOPED_TRACE(source);
        // translate() returns the source text when it finds no translation, so an unchanged string
        // means a missing entry.
        EXPECT_NE(text, QString::fromLatin1(source));
        EXPECT_TRUE(text.isRightToLeft()) << qPrintable(text);
    }
}

// Every icon of the start-up and sign-in screens is a glyph of the icon font.
TEST(Icons, TheGateScreensIconsAreInTheFont)
{
    const QFont font = Icons::font(24);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const char *name : {"add_business", "arrow_back_ios_new", "send", "storage", "verified", "wifi_off",
                             "update", "storefront", "logout", "refresh", "open_in_new", "download", "lock", "sms",
                             "person", "key", "phone_iphone", "login", "system_update"}) {
        SCOPED_TRACE(name);
        const char32_t code = Icons::codePoint(QString::fromLatin1(name));
        // Zero counts as no such icon. That ends the test, while a code without a glyph is
        // reported and the loop goes on.
        ASSERT_NE(code, 0u);
        EXPECT_TRUE(raw.supportsCharacter(code));
    }
}
