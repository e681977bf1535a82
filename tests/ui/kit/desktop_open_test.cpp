/*
 * Checks which addresses are passed on to the desktop, by registering a catcher for five URL
 * schemes in place of the system's programs. Web addresses must arrive unchanged, the others must
 * be refused with false, and a native folder path must arrive as a file URL.
 */
#include "ui/kit/desktop_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Qt calls this by the name given to setUrlHandler, so it has to remain a slot called open.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST(DesktopOpen, OnlyWebPagesGoToTheBrowserAndFoldersGoAsFileUrls)
{
    UrlCatcher catcher;
    // The refused schemes are caught too, so a wrongly forwarded address shows up in the list.
    for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");

    struct Case
    {
        const char *url;
        bool opened;
    };
    const Case cases[] = {
        {"https://tavrin.ir/register", true},
        {"http://127.0.0.1:8080/login", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:a@b.ir", false},
        {"not a url", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        catcher.urls.clear();
        EXPECT_EQ(DesktopOpen::openExternalUrl(QString::fromLatin1(c.url)), c.opened);
        EXPECT_EQ(catcher.urls.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(catcher.urls.front(), QUrl(QString::fromLatin1(c.url)));
        }
    }

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tavrin Games/Tavrin Brax"));
    catcher.urls.clear();
    EXPECT_TRUE(DesktopOpen::openFolder(QDir::toNativeSeparators(folder)));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.front(), QUrl::fromLocalFile(folder));

    // The catcher lives on the stack, so its handlers are removed before it goes.
    for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

#include "desktop_open_test.moc"
