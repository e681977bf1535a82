#pragma once

#include "core/models.h"

#include <QString>

// An agent event as the control tab lists it: a label by its kind, else the
// kind with its data.
QString dashEventLabel(const AgentEvent &event);
