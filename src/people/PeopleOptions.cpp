/*
 * Maps each sort and filter option to a fixed identifier and to the title shown for it, and lists
 * the options in display order.
 */
#include "people/PeopleOptions.h"

QString rawValue(PeopleSortOption option)
{
    switch (option) {
    case PeopleSortOption::mostPhotos:
        return QStringLiteral("mostPhotos");
    case PeopleSortOption::name:
        return QStringLiteral("name");
    }
    // Reached only by a value outside the enum. Having no default case lets compilers warn when a
    // new option is not handled above.
    return {};
}

QString title(PeopleSortOption option)
{
    switch (option) {
    case PeopleSortOption::mostPhotos:
        return QStringLiteral("Most Photos");
    case PeopleSortOption::name:
        return QStringLiteral("Name");
    }
    return {};
}

const QList<PeopleSortOption>& allPeopleSortOptions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new option has to be added here by hand.
    static const QList<PeopleSortOption> all{PeopleSortOption::mostPhotos, PeopleSortOption::name};
    return all;
}

QString rawValue(PeopleFilterOption option)
{
    switch (option) {
    case PeopleFilterOption::all:
        return QStringLiteral("all");
    case PeopleFilterOption::named:
        return QStringLiteral("named");
    case PeopleFilterOption::unnamed:
        return QStringLiteral("unnamed");
    }
    return {};
}

QString title(PeopleFilterOption option)
{
    switch (option) {
    case PeopleFilterOption::all:
        return QStringLiteral("All People");
    case PeopleFilterOption::named:
        return QStringLiteral("Named");
    case PeopleFilterOption::unnamed:
        return QStringLiteral("Unnamed");
    }
    return {};
}

const QList<PeopleFilterOption>& allPeopleFilterOptions()
{
    // Same rule as the sort list: the enum does not feed this list, so the two must be kept in
    // step.
    static const QList<PeopleFilterOption> all{PeopleFilterOption::all, PeopleFilterOption::named,
                                               PeopleFilterOption::unnamed};
    return all;
}
