#pragma once

#include <QString>

// A console game name as stored and compared: outer white space removed,
// inner runs made one space, at most 60 characters.
QString normalizeGameName(const QString &name);
