/*
 * Checks what it is given, then passes it to QDesktopServices or, for folders on Windows, to a
 * detached explorer process.
 */
#include "ui/kit/desktop_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#ifdef Q_OS_WIN
#include <QProcess>
#endif

bool DesktopOpen::openExternalUrl(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // A bare host name has no scheme and is refused too; StrictMode makes a malformed address
    // invalid instead of repairing it.
    if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(address);
}

bool DesktopOpen::openFolder(const QString &path)
{
#ifdef Q_OS_WIN
    // The path as explorer's only argument, started without waiting for it.
    return QProcess::startDetached(QStringLiteral("explorer"), {QDir::toNativeSeparators(path)});
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(QDir::fromNativeSeparators(path))));
#endif
}
