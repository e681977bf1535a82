#pragma once

#include "core/autostart.h"

// The logon start as an XDG autostart entry under $XDG_CONFIG_HOME/autostart
// (~/.config/autostart when unset), running the same command as the Windows task.
class XdgAutostart : public Autostart
{
public:
    // The executable defaults to the running program.
    explicit XdgAutostart(QString executable = QString());

    void query(QObject *context, std::function<void(bool)> done) override;
    void set(bool on, QObject *context, std::function<void(bool)> done) override;

    static QString entryPath();
    // The entry's Exec value: the executable quoted and escaped, then --minimized.
    static QString execLine(const QString &executable);

private:
    QString m_executable;
};
