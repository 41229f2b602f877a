#pragma once

#include <QList>
#include <QString>

// How the People screen orders its people; the order of the cases is the sort menu's.
enum class PeopleSortOption { mostPhotos, name };
// Which people the People screen shows; the order of the cases is the chips'.
enum class PeopleFilterOption { all, named, unnamed };

QString rawValue(PeopleSortOption option);
QString title(PeopleSortOption option);
const QList<PeopleSortOption>& allPeopleSortOptions();

QString rawValue(PeopleFilterOption option);
QString title(PeopleFilterOption option);
const QList<PeopleFilterOption>& allPeopleFilterOptions();
