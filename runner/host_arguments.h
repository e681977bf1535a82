#pragma once

#include <QStringList>

#include <string>
#include <vector>

// The application's arguments from the host's UTF-8 texts, in order.
QStringList hostArguments(const std::vector<std::string> &utf8Arguments);

// Whether the command line picks Qt's platform itself (-platform, or the
// QT_QPA_PLATFORM environment variable).
bool platformForced(int argc, char **argv);
