#pragma once

#include <QDateTime>

// The local date-time of an epoch-millisecond value, as the store's rows keep
// times; throws std::out_of_range when it lies outside the range of a
// date-time.
QDateTime dateFromMillis(qint64 ms);
