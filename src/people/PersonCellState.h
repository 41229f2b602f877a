#pragma once

#include "services/records/PersonRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

// Everything a person's card or list row shows, taken from the engine at one refresh.
struct PersonCellState {
    PersonRecord person;
    std::optional<int> rank;           // cards only
    int photoCount = 0;
    QStringList firstPhotos;           // cards only: the person's first photos, for the strip
    bool isExporting = false;          // this person's photos are being exported
    QString progressText;              // "done/total" while exporting
};

// The first photos of a card's strip and how many are left over for the "+n" badge.
struct PhotoStrip {
    static constexpr int shownCount = 3;
    QStringList shown;
    qsizetype remainder = 0;
    // From the person's first photos and the number of all of them.
    static PhotoStrip of(const QStringList& firstPhotos, qsizetype photoCount);
};
