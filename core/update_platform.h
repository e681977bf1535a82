#pragma once

#include "core/folder_chain.h"

#include <QByteArray>
#include <QString>

#include <memory>

// What installing an update needs of the operating system: a work folder only
// this user can write, ending the program's other running instances, the
// update script and starting it detached. Windows uses taskkill, a batch
// script and cmd; elsewhere the processes are ended by pid and a shell script
// takes the same steps.
class UpdatePlatform
{
public:
    virtual ~UpdatePlatform() = default;

    // The platform's own layer.
    static std::unique_ptr<UpdatePlatform> create();

    // Creates the folder when missing and makes it private to this user.
    // Answers ready, unavailable (it cannot be had: try another), or
    // untrusted: somebody else could move it (Windows: a folder from
    // ProgramData or the user's data folder down to it is owned by somebody
    // other than this user, SYSTEM or Administrators, or is a link).
    virtual PrivateFolder preparePrivateFolder(const QString &path) = 0;
    // Ends the other running instances of the executable (this user's), not
    // this process; waits for that. Answers an error text, or empty.
    virtual QString endOtherInstances(const QString &executable) = 0;
    // The update script's file name and its bytes: wait about a second, run
    // the setup silently and wait for it, then start the program again with
    // --after-update.
    virtual QString scriptName() const = 0;
    virtual QByteArray script(const QString &setup, const QString &installerLog, const QString &executable) const = 0;
    // Starts the script detached (nothing waits for it, no handle is kept).
    // Answers an error text, or empty.
    virtual QString startScript(const QString &scriptPath) = 0;
};

// The batch script of Windows: four lines joined and ended by CR LF; paths
// in double quotes with % doubled.
QByteArray updateScriptCmd(const QString &setup, const QString &installerLog, const QString &executable);
// The same steps as a POSIX shell script; paths in single quotes.
QByteArray updateScriptSh(const QString &setup, const QString &installerLog, const QString &executable);
