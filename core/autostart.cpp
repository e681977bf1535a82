/*
 * Chooses the platform's logon-start implementation, builds the command lines for the Windows task
 * scheduler and runs outside programs without blocking. The create, query and delete arguments
 * share taskName, so they address the same task. runTool() starts a process beside a timer;
 * whichever reports first settles the answer.
 */
#include "core/autostart.h"

#include "core/safe_call.h"

#include <QProcess>
#include <QTimer>

#ifdef Q_OS_WIN
#include "core/scheduled_task_autostart.h"
#else
#include "core/xdg_autostart.h"
#endif

#include <memory>

std::unique_ptr<Autostart> Autostart::create()
{
#ifdef Q_OS_WIN
    return std::make_unique<ScheduledTaskAutostart>();
#else
    return std::make_unique<XdgAutostart>();
#endif
}

QString Autostart::command(const QString &executable)
{
    // The quotes keep a path with spaces in one piece when the command is split into arguments.
    return QLatin1Char('"') + executable + QLatin1String("\" --minimized");
}

QStringList Autostart::schtasksQueryArguments()
{
    return {QStringLiteral("/Query"), QStringLiteral("/TN"), QString::fromLatin1(taskName)};
}

QStringList Autostart::schtasksCreateArguments(const QString &executable)
{
    // /F replaces an existing task without a prompt, which nobody could answer here.
    return {QStringLiteral("/Create"), QStringLiteral("/TN"), QString::fromLatin1(taskName),
            QStringLiteral("/TR"),     command(executable),   QStringLiteral("/SC"),
            QStringLiteral("ONLOGON"), QStringLiteral("/RL"), QStringLiteral("HIGHEST"),
            QStringLiteral("/F")};
}

QStringList Autostart::schtasksDeleteArguments()
{
    return {QStringLiteral("/Delete"), QStringLiteral("/TN"), QString::fromLatin1(taskName), QStringLiteral("/F")};
}

void Autostart::runTool(const QString &program, const QStringList &arguments, int timeLimitMs, QObject *context,
                        std::function<void(bool)> done)
{
    auto *process = new QProcess;
    auto *timer = new QTimer(process);
    // Shared, because finish is copied into three connections and the copies must see one flag.
    auto answered = std::make_shared<bool>(false);
    auto finish = [process, answered, callback = ContextCallback<bool>(context, std::move(done))](bool ok) {
        if (*answered)
            return;
        *answered = true;
        process->deleteLater();
        callback("Autostart", ok);
    };
    QObject::connect(process, &QProcess::finished, process, [process, finish](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0);
        Q_UNUSED(process);
    });
    // A program that failed to start emits no finished(); a crash does, so other errors are left
    // to that handler.
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, finish] {
        // Answered before the kill, so the finished() it causes changes nothing; deleteLater()
        // keeps process valid for the next line.
        finish(false);
        process->kill();
    });
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    timer->start(timeLimitMs);
    process->start(program, arguments, QIODevice::ReadOnly);
}
