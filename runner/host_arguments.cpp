/*
 * Prepares the command line for the application: converts its UTF-8 arguments to Qt strings and
 * finds out whether a Qt platform was already chosen.
 */
#include "runner/host_arguments.h"

#include <QtGlobal>

#include <cstring>

QStringList hostArguments(const std::vector<std::string> &utf8Arguments)
{
    QStringList out;
    out.reserve(qsizetype(utf8Arguments.size()));
    for (const std::string &argument : utf8Arguments)
        out.append(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
    return out;
}

bool platformForced(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    // Skips the program path and compares whole arguments, so "-platformtheme" does not count.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            return true;
    }
    return false;
}
