#pragma once

#include "services/records/ScannedAssetInfo.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// One month section of the Library screen.
struct MonthGroup {
    QString title; // "MMMM yyyy" in local time, or "Unknown Date"
    QStringList identifiers;
    friend bool operator==(const MonthGroup&, const MonthGroup&) = default;
};

inline constexpr auto unknownDateTitle = "Unknown Date";

// Splits a source's photos, already sorted newest first, into month sections in the order
// their titles first occur. A photo without facts, without a capture date, or with a date
// that cannot be shown goes to "Unknown Date". Dates are converted only where the month
// changes, so a source of 100,000 photos costs one conversion per month, not per photo.
QList<MonthGroup> monthGroups(const QStringList& identifiers, const QHash<QString, ScannedAssetInfo>& assetInfo,
                              const QLocale& locale = QLocale());

// Takes the photo out of its section, and the section out when it was its last photo.
// False when no section holds it.
bool removePhoto(QList<MonthGroup>& groups, const QString& identifier);

// What a collapsed or expanded section shows and whether it offers the toggle.
struct MonthSectionShape {
    int shownCount = 0;
    bool hasToggle = false;
};
MonthSectionShape monthSectionShape(int photoCount, int previewCount, bool expanded);
