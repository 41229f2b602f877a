#pragma once

#include "services/records/PersonRecord.h"

#include <QList>

// Numbers of automatically named people ("Person " and a number). Numbers are read again
// from the names at the start of every scan; nothing is remembered between scans.

// The number of every automatic name that reads as a signed 64-bit integer, in list order.
QList<qint64> automaticPersonNumbers(const QList<PersonRecord>& persons);

// One past the largest number in use, or 1 when there is none. When the largest is the
// greatest 64-bit value there is no "one past": the smallest positive number not in use is
// taken instead, so the counter never wraps.
qint64 firstAutomaticPersonNumber(const QList<PersonRecord>& persons);

// The number after `current` for the next new person of the same scan, under the same rule.
qint64 followingAutomaticPersonNumber(qint64 current, const QList<PersonRecord>& persons);
