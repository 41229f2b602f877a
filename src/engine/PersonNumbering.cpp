/*
 * Works out the number for the next automatically named person from the numbers in the current
 * names. A scan's first number is based on the largest one found and each later one on the number
 * before it. Both turn to a search for the lowest free number when adding one would overflow. The
 * results depend on the arguments alone.
 */
#include "engine/PersonNumbering.h"

#include "engine/FullLibraryScanViewModel.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

constexpr qint64 largestNumber = std::numeric_limits<qint64>::max();
const QString automaticNamePrefix = QStringLiteral("Person ");

qint64 smallestUnusedNumber(const QList<PersonRecord>& persons)
{
    const QList<qint64> numbers = automaticPersonNumbers(persons);
    const std::set<qint64> used(numbers.cbegin(), numbers.cend());
    qint64 candidate = 1;
    // The set is sorted and holds no duplicates, so the candidate moves on until the first gap: 1,
    // 2, 4 gives 3. Starting at 1 passes over zero and negative numbers.
    for (auto it = used.lower_bound(1); it != used.end() && *it == candidate; ++it)
        ++candidate;
    return candidate;
}

} // namespace

QList<qint64> automaticPersonNumbers(const QList<PersonRecord>& persons)
{
    QList<qint64> numbers;
    for (const PersonRecord& person : persons) {
        if (!FullLibraryScanViewModel::isAutomaticName(person.name))
            continue;
        bool ok = false;
        // Digits the pattern accepts but the reading does not (other scripts, too many)
        // leave the name out.
        const qint64 number = person.name.mid(automaticNamePrefix.size()).toLongLong(&ok, 10);
        if (ok)
            numbers.append(number);
    }
    return numbers;
}

qint64 firstAutomaticPersonNumber(const QList<PersonRecord>& persons)
{
    const QList<qint64> numbers = automaticPersonNumbers(persons);
    if (numbers.isEmpty())
        return 1;
    const qint64 largest = *std::max_element(numbers.cbegin(), numbers.cend());
    return largest < largestNumber ? largest + 1 : smallestUnusedNumber(persons);
}

qint64 followingAutomaticPersonNumber(qint64 current, const QList<PersonRecord>& persons)
{
    return current < largestNumber ? current + 1 : smallestUnusedNumber(persons);
}

