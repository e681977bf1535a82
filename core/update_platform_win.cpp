// The install layer of Windows: taskkill, a batch script run by cmd, and a
// work folder whose access list lets only this user in.
#include "core/update_platform.h"

#include "core/private_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

class WindowsUpdatePlatform : public UpdatePlatform
{
public:
    PrivateFolder preparePrivateFolder(const QString &path) override
    {
        if (!QDir().mkpath(path))
            return PrivateFolder::unavailable;
        // Creating the folder settles only that it exists; ready, unavailable or untrusted is
        // decided by makeFolderPrivate.
        return makeFolderPrivate(QDir::toNativeSeparators(path).toStdWString());
    }

    QString endOtherInstances(const QString &executable) override
    {
        // Both filters must hold: the image name selects by file name alone, not by folder, and
        // the PID filter spares this process.
        QProcess taskkill;
        taskkill.start(QStringLiteral("taskkill"),
                       {QStringLiteral("/F"), QStringLiteral("/FI"),
                        QStringLiteral("IMAGENAME eq ") + QFileInfo(executable).fileName(), QStringLiteral("/FI"),
                        QStringLiteral("PID ne ") + QString::number(QCoreApplication::applicationPid())});
        if (!taskkill.waitForStarted())
            return taskkill.errorString();
        // Waits at most 30 seconds. The exit code is not read, so an empty answer means that
        // taskkill was started, not that it found something to end.
        taskkill.waitForFinished(30000);
        return {};
    }

    QString scriptName() const override { return QStringLiteral("run-update.cmd"); }

    QByteArray script(const QString &setup, const QString &installerLog, const QString &executable) const override
    {
        // Qt paths use forward slashes, which Windows commands can take for the start of a switch,
        // so each path is converted before it is quoted.
        return updateScriptCmd(QDir::toNativeSeparators(setup), QDir::toNativeSeparators(installerLog),
                               QDir::toNativeSeparators(executable));
    }

    QString startScript(const QString &scriptPath) override
    {
        // With /c the command interpreter leaves once the script has ended.
        if (!QProcess::startDetached(QStringLiteral("cmd"), {QStringLiteral("/c"), QDir::toNativeSeparators(scriptPath)}))
            return QStringLiteral("could not start cmd");
        return {};
    }
};

} // namespace

std::unique_ptr<UpdatePlatform> UpdatePlatform::create()
{
    return std::make_unique<WindowsUpdatePlatform>();
}
