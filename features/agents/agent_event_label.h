#pragma once

#include <QString>

// The agents page's name of a logged agent event kind ("paired" reads
// «جفتسازی»); a kind it does not know reads as itself.
QString agentEventLabel(const QString &kind);
