// The install layer outside Windows: processes ended by pid, a shell script.
#include "core/update_platform.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

class PosixUpdatePlatform : public UpdatePlatform
{
public:
    PrivateFolder preparePrivateFolder(const QString &path) override
    {
        // mkpath also succeeds when the folder already exists, so the checks below apply to old
        // and new folders alike.
        if (!QDir().mkpath(path))
            return PrivateFolder::unavailable;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        // The folder itself, not what a link points at.
        if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return PrivateFolder::unavailable;
        // Ownership is tested before the mode, since a foreign owner could change the mode back at
        // will.
        if (st.st_uid != geteuid())
            return PrivateFolder::untrusted;
        // Only write access for the group or others triggers the change: 0775 becomes 0700, while
        // 0755 stays as it is.
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && chmod(native.constData(), S_IRWXU) != 0)
            return PrivateFolder::unavailable;
        return PrivateFolder::ready;
    }

    QString endOtherInstances(const QString &executable) override
    {
        // Links are resolved on both sides of the later comparison, so a program started through a
        // link still matches. The result is empty when the file does not exist.
        const QString target = QFileInfo(executable).canonicalFilePath();
        if (target.isEmpty())
            return QStringLiteral("executable not found: ") + executable;
        const pid_t self = getpid();
        const uid_t user = geteuid();
        QStringList failures;
        // Each process has a folder here named by its pid. On a system without /proc the list is
        // empty and nothing is ended.
        const QDir proc(QStringLiteral("/proc"));
        for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const pid_t pid = pid_t(entry.toInt(&ok));
            // Names such as "self" or "meminfo" are no numbers and are passed over; this process
            // must survive to start the script.
            if (!ok || pid == self)
                continue;
            struct stat st {};
            // A failed stat usually means the process ended after the listing was read.
            if (stat(QFile::encodeName(proc.filePath(entry)).constData(), &st) != 0 || st.st_uid != user)
                continue;
            // The exe link leads to the running binary. When it cannot be resolved the path is
            // empty and never equals the target.
            if (QFileInfo(proc.filePath(entry) + QStringLiteral("/exe")).canonicalFilePath() != target)
                continue;
            // ESRCH means the process is already gone, which is the wanted outcome and no failure.
            if (kill(pid, SIGKILL) != 0 && errno != ESRCH)
                failures.append(QStringLiteral("%1: %2").arg(pid).arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        return failures.join(QStringLiteral(", "));
    }

    QString scriptName() const override { return QStringLiteral("run-update.sh"); }

    QByteArray script(const QString &setup, const QString &installerLog, const QString &executable) const override
    {
        return updateScriptSh(setup, installerLog, executable);
    }

    QString startScript(const QString &scriptPath) override
    {
        // The script is given to the shell as an argument, so the file needs no execute
        // permission.
        if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {scriptPath}))
            return QStringLiteral("could not start /bin/sh");
        return {};
    }
};

} // namespace

std::unique_ptr<UpdatePlatform> UpdatePlatform::create()
{
    return std::make_unique<PosixUpdatePlatform>();
}

#endif
