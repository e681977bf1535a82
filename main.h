#pragma once

#include <QStringList>

// The application's entry, called by the host program once its QApplication
// exists. Answers kRunEventLoop when the host should run its event loop, or
// the exit code when this process is done (a second instance, say).
inline constexpr int kRunEventLoop = -1;

int braxMain(const QStringList &arguments);
