/*
 * Hands ready-made schtasks arguments to runTool, with one time limit for queries and a longer one
 * for changes.
 */
#include "core/scheduled_task_autostart.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString schtasks = QStringLiteral("schtasks");

} // namespace

void ScheduledTaskAutostart::query(QObject *context, std::function<void(bool)> done)
{
    runTool(schtasks, schtasksQueryArguments(), queryTimeLimitMs, context, std::move(done));
}

void ScheduledTaskAutostart::set(bool on, QObject *context, std::function<void(bool)> done)
{
    // Qt gives the path with forward slashes; the task is created with backslashes.
    const QString executable = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    runTool(schtasks, on ? schtasksCreateArguments(executable) : schtasksDeleteArguments(), changeTimeLimitMs,
            context, std::move(done));
}
