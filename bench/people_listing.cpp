// The People screen's refresh: filter, sort and chip counts over 10,000 and 100,000 people,
// 70 % of them still with automatic names. "cold" is the first refresh of a new screen (no
// name verdicts or sort keys kept yet); "refresh" a later one with the caches warm, under the
// slower of the two sorts, each time over a new list of the same records, as the engine
// republishes them. Goals: a refresh under 8 ms for 10,000 and 100 ms for 100,000.
#include "people/PeopleListing.h"

#include "BenchSize.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QList<PersonRecord> makePeople(int count, QHash<QUuid, int>& photoCounts)
{
    static const char* const first[] = {"Anna", "Björn", "Chloé", "Dmitri", "Émile", "Fatima", "Gao", "Hana",
                                        "Ingrid", "José", "Kenji", "Léa", "Mateo", "Nora", "Omar", "Priya"};
    QRandomGenerator random(42);
    QList<PersonRecord> people;
    people.reserve(count);
    for (int i = 0; i < count; ++i) {
        PersonRecord person;
        person.id = QUuid::createUuid();
        if (random.bounded(100) < 70)
            person.name = QStringLiteral("Person %1").arg(i + 1);
        else
            person.name = QString::fromUtf8(first[random.bounded(16)]) + QLatin1Char(' ')
                + QString::number(random.bounded(1000));
        photoCounts.insert(person.id, int(random.bounded(1, 400)));
        people.append(person);
    }
    return people;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const int count : {benchSize(10'000, 50), benchSize(100'000, 200)}) {
        QHash<QUuid, int> photoCounts;
        const QList<PersonRecord> people = makePeople(count, photoCounts);
        qsizetype shown = 0;

        std::vector<double> cold;
        for (int run = 0; run < 5; ++run) {
            cold.push_back(secondsOf([&] {
                PeopleListing listing;
                shown += listing.list(people, photoCounts, PeopleFilterOption::all, PeopleSortOption::name).size();
            }));
        }

        PeopleListing listing;
        listing.list(people, photoCounts, PeopleFilterOption::all, PeopleSortOption::name);
        double refresh = 0;
        for (const PeopleSortOption sort : allPeopleSortOptions()) {
            std::vector<double> runs;
            for (int run = 0; run < 11; ++run) {
                const QList<PersonRecord> republished(people.cbegin(), people.cend());
                runs.push_back(secondsOf(
                    [&] { shown += listing.list(republished, photoCounts, PeopleFilterOption::all, sort).size(); }));
            }
            refresh = std::max(refresh, median(runs));
        }
        std::printf("{\"people\":%d,\"refresh_ms\":%.2f,\"cold_ms\":%.2f}\n", count, refresh * 1000,
                    median(cold) * 1000);
        // Every listing shows everyone: nothing filters them out.
        const qsizetype listings = 5 + 11 * allPeopleSortOptions().size();
        if (shown != listings * count)
            return 1;
    }
    return 0;
}
