#pragma once

#include "engine/FullLibraryScanViewModel.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>

#include <optional>

// Everything the dashboard shows, as texts and states, computed from the engine once per
// refresh. The widgets only draw it; no figure is computed while painting.
struct DashboardFigures {
    // One line of the scan-sources card and what a tap on it does.
    struct SourceRow {
        enum class Tap { togglePhotosLibrary, toggleSource, reconnectSource, addCategory };
        QString icon;                    // the application picture
        QString name;
        QString detail;
        bool isPlaceholder = false;
        std::optional<bool> isChecked;   // none: no check box
        Tap tap = Tap::togglePhotosLibrary;
        QUuid sourceId;                  // toggleSource, reconnectSource
        QString categoryKey;             // addCategory
        friend bool operator==(const SourceRow&, const SourceRow&) = default;
    };

    enum class ScanStatus { none, scanning, completed };

    // Header.
    bool isScanning = false;
    QString startTitle;                  // "Start New Scan" or "Scanning..."

    // Statistics row.
    QString photosIndexed;
    QString sourcesSubtitle;             // "Across 3 Source(s)"
    QString facesDetected;
    QString peopleCount;
    QString unnamedSubtitle;             // "2 Unnamed"
    QString duplicateGroups;             // "—" until the engine has grouped once
    QString recoverableSpace;            // "—" likewise

    // Scan-sources card: the photo library, then one row per category.
    QList<SourceRow> sourceRows;

    // Recent-scan card.
    ScanStatus status = ScanStatus::none;
    QString dateLine;                    // "No scans yet" or the last scan's date and time
    QString skippedNote;                 // the sources a completed scan skipped; empty when none
    double ringArcEnd = 0.01;            // never 0, so a dot of the arc always shows
    QString ringPercent;                 // "37%"

    friend bool operator==(const DashboardFigures&, const DashboardFigures&) = default;

    // The ring's whole-number percent: of the running scan's items when it has a total,
    // computed exactly (3 of 8 is 37) and capped at 100; else 100 once a scan has completed.
    static int ringPercentFor(int scannedCount, int totalToScan, bool hasCompletedScan);
    // How far the arc runs: the progress, or a dot of 0.01 when there is none to show.
    static double ringArcEndFor(double progress);
};

// Computes DashboardFigures. Keeps the people list it last counted the unnamed people of,
// so a refresh with the same list costs no walk over it; the engine keeps its own counts
// per scan revision.
class DashboardFiguresBuilder {
public:
    DashboardFigures build(const FullLibraryScanViewModel& engine, const QLocale& locale = QLocale());

    static QString emDash() { return QStringLiteral("\u2014"); }

private:
    int unnamedCount(const FullLibraryScanViewModel& engine);

    // Held so the counted list's data cannot be freed and reused: while it is held, the same
    // data pointer means the same, unchanged list.
    FullLibraryScanViewModel::PersonList m_countedPeople;
    int m_unnamed = 0;
    bool m_hasCount = false;
};
