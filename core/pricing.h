#pragma once

#include "core/models.h"

#include <QDateTime>

#include <optional>

// The one pricing of play time. The members of Tariff and SessionRow declared in
// core/models.h are defined in core/pricing.cpp next to these free functions.

// Whole seconds from start to end (truncated towards zero) minus the paused
// seconds, never negative.
qint64 playedSecondsBetween(const QDateTime &end, qint64 pausedSeconds, const QDateTime &start);

struct AmountDue
{
    qint64 due = 0;            // price + buffet lines − paid, never negative
    qint64 pausedTotalSec = 0; // the pause total, a running pause included

    bool operator==(const AmountDue &) const = default;
};

// What a session costs when it is closed at `at`, after `paid` is taken off.
AmountDue amountDue(const SessionRow &session, const QDateTime &at, qint64 paid);

// The live state of a device with its open session (or none) at `now`.
DeviceState deviceStateOf(const Device &device, const SessionRow *session, const QDateTime &now);
DeviceState deviceStateOf(const Device &device, const std::optional<SessionRow> &session, const QDateTime &now);
