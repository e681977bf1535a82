/*
 * Opens the TV board in one of two ways: as a separate detached process that is told everything
 * through its arguments, or as a page over the caller's own window. The in-window way remembers
 * the window's state before going full screen and hands the page a callback that restores it when
 * the board is left.
 */
#include "features/tv/tv_launch.h"

#include "features/tv/tv_full_screen_page.h"
#include "features/tv/tv_info.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QWidget>

namespace {

// As a URI component: everything but letters, digits and -_.!~*'() escaped.
QString encoded(const QString &value)
{
    // Qt already leaves letters, digits and -._~ alone, so only the remaining marks are listed; "a
    // b&c" becomes "a%20b%26c". The result is pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!*'()")));
}

} // namespace

QStringList tvLaunchArguments(const TvInfo &info)
{
    QStringList args{QStringLiteral("--tv"), QStringLiteral("--gamenet=") + encoded(info.gamenetId),
                     QStringLiteral("--name=") + encoded(info.name)};
    if (info.logo && !info.logo->isEmpty())
        args << QStringLiteral("--logo=") + encoded(*info.logo);
    return args;
}

std::optional<QString> launchTvWindow(const TvInfo &info, const QString &program)
{
    if (info.gamenetId.isEmpty())
        return QStringLiteral("شناسهٔ گیمنت پیدا نشد؛ یک بار از حساب خارج و دوباره وارد شو");
    try {
        const QString path = program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
        if (path.isEmpty() || !QProcess::startDetached(path, tvLaunchArguments(info)))
            return QStringLiteral("پنجرهٔ تلویزیون باز نشد؛ دوباره امتحان کن");
    } catch (...) {
        return QStringLiteral("پنجرهٔ تلویزیون باز نشد؛ دوباره امتحان کن");
    }
    return std::nullopt;
}

void showTvFullScreen(QWidget *context, FloorController &floor, const TvInfo &info, std::function<void()> done)
{
    if (!context)
        return;
    // Held weakly because the callback below runs much later, when the window may already be gone.
    QPointer<QWidget> window = context->window();
    const Qt::WindowStates before = window->windowState();
    try {
        // The minimised bit is cleared so the board does not open on a hidden window; other bits,
        // such as maximised, stay.
        window->setWindowState((before & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    } catch (...) {
    }
    new TvFullScreenPage(window, floor, info, [window, before, done = std::move(done)] {
        if (window) {
            try {
                window->setWindowState(before & ~Qt::WindowFullScreen);
            } catch (...) {
            }
        }
        // Runs even when the window is gone, so the caller still learns that the board was left.
        if (done)
            done();
    });
}
