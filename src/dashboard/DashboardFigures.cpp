/*
 * Turns the engine's present state into the texts and states the dashboard draws. build() fills
 * one DashboardFigures from top to bottom, taking rows from the two row helpers, ring values from
 * the static functions and the unnamed count from a cache in the builder. The scan status is
 * settled before the skipped-sources note, which depends on it. Rows also carry the tap kind and,
 * for folders and categories, the identifier that a later tap needs.
 */
#include "dashboard/DashboardFigures.h"

#include "dashboard/QuickSourceCategory.h"
#include "engine/UnreachableSources.h"
#include "services/records/PhotoIdentifier.h"
#include "ui/kit/Texts.h"

#include <algorithm>
#include <cmath>

namespace {

const QString photosLibraryLabel = PhotoIdentifier::photosLibrarySourceLabel.toString();

DashboardFigures::SourceRow photosLibraryRow(const FullLibraryScanViewModel& engine)
{
    DashboardFigures::SourceRow row;
    row.icon = QStringLiteral("gallery");
    row.name = PhotoIdentifier::photosLibraryDisplayName.toString();
    row.isChecked = engine.photosLibraryEnabled();
    // Unknown permission (no scan asked yet) counts as granted.
    row.detail = engine.photosPermissionGranted() == false
        ? QStringLiteral("Access not granted")
        : countText(engine.photoCount(photosLibraryLabel)) + QStringLiteral(" Photos");
    row.tap = DashboardFigures::SourceRow::Tap::togglePhotosLibrary;
    return row;
}

// Shows the first folder source that has the category's key, or a placeholder when none has.
// Sources without a matching key get no row but still count in the subtitle: two such folders
// alone give "Across 3 Source(s)".
DashboardFigures::SourceRow categoryRow(const FullLibraryScanViewModel& engine, const QuickSourceCategory& category)
{
    DashboardFigures::SourceRow row;
    row.icon = category.assetIcon;
    const auto& sources = engine.folderSources();
    const auto match = std::find_if(sources.cbegin(), sources.cend(), [&](const FolderSource& source) {
        return source.categoryKey && *source.categoryKey == category.key;
    });
    if (match == sources.cend()) {
        row.name = category.title;
        row.detail = QStringLiteral("0 items \u2014 tap to add");
        // isChecked stays unset, so the row has no check box, and categoryKey is what the tap
        // later looks up.
        row.isPlaceholder = true;
        row.tap = DashboardFigures::SourceRow::Tap::addCategory;
        row.categoryKey = category.key;
        return row;
    }
    row.name = match->name;
    row.isChecked = match->isEnabled;
    row.sourceId = match->id;
    if (engine.sourcesNeedingReconnect().contains(match->id)) {
        row.detail = engine.folderAbsence(match->id) == SourceConnection::Absence::driveNotConnected
            ? QStringLiteral("\u26A0\uFE0F Not connected \u2014 photos kept")
            : QStringLiteral("\u26A0\uFE0F Needs reconnect \u2014 tap to fix");
        row.tap = DashboardFigures::SourceRow::Tap::reconnectSource;
    } else {
        row.detail = countText(engine.photoCount(match->name)) + QStringLiteral(" items");
        row.tap = DashboardFigures::SourceRow::Tap::toggleSource;
    }
    return row;
}

} // namespace

int DashboardFigures::ringPercentFor(int scannedCount, int totalToScan, bool hasCompletedScan)
{
    // A positive total wins over an earlier completed scan: a rescan at 0 of 50 shows 0, not 100.
    if (totalToScan > 0)
        return std::min(100, percentOf(scannedCount, totalToScan));
    return hasCompletedScan ? 100 : 0;
}

double DashboardFigures::ringArcEndFor(double progress)
{
    // NaN compares false with 0 and would pass through std::min as NaN, hence the explicit finite
    // test. Infinity also ends up as the dot, while 1.2 is cut to 1.0 below.
    if (!std::isfinite(progress) || progress <= 0)
        return 0.01;
    return std::min(progress, 1.0);
}

DashboardFigures DashboardFiguresBuilder::build(const FullLibraryScanViewModel& engine, const QLocale& locale)
{
    DashboardFigures figures;
    figures.isScanning = engine.isScanning();
    figures.startTitle = figures.isScanning ? QStringLiteral("Scanning...") : QStringLiteral("Start New Scan");

    figures.photosIndexed = countText(engine.visiblePhotoCount());
    // The photo library always counts as a source, also when it is switched off.
    figures.sourcesSubtitle =
        QStringLiteral("Across ") + countText(engine.folderSources().size() + 1) + QStringLiteral(" Source(s)");
    figures.facesDetected = countText(engine.visibleFaceCount());
    figures.peopleCount = countText(engine.people().size());
    figures.unnamedSubtitle = countText(unnamedCount(engine)) + QStringLiteral(" Unnamed");
    // A missing summary shows dashes, which keeps "not grouped yet" apart from a real count of 0.
    if (const auto& summary = engine.duplicateSummary()) {
        figures.duplicateGroups = countText(summary->groupCount);
        figures.recoverableSpace = byteCountText(summary->recoverableBytes);
    } else {
        figures.duplicateGroups = emDash();
        figures.recoverableSpace = emDash();
    }

    figures.sourceRows.append(photosLibraryRow(engine));
    for (const QuickSourceCategory& category : QuickSourceCategory::all())
        figures.sourceRows.append(categoryRow(engine, category));

    // A running scan hides an earlier completed one here, so the skipped note stays empty while
    // scanning; dateLine below still gives the last scan's date.
    if (figures.isScanning)
        figures.status = DashboardFigures::ScanStatus::scanning;
    else if (engine.lastScanDate())
        figures.status = DashboardFigures::ScanStatus::completed;
    if (figures.status == DashboardFigures::ScanStatus::completed)
        figures.skippedNote = UnreachableSources::note(engine.lastScanSkippedSources());
    figures.dateLine = engine.lastScanDate() ? abbreviatedDateTimeText(*engine.lastScanDate(), locale)
                                             : QStringLiteral("No scans yet");
    figures.ringArcEnd = DashboardFigures::ringArcEndFor(engine.scanProgress());
    figures.ringPercent =
        QString::number(DashboardFigures::ringPercentFor(engine.scannedCount(), engine.totalToScan(),
                                                      engine.lastScanDate().has_value()))
        + u'%';
    return figures;
}

int DashboardFiguresBuilder::unnamedCount(const FullLibraryScanViewModel& engine)
{
    const auto& people = engine.people();
    // Qt's lists share their data until one is changed, so an equal pointer and size stand for the
    // counted list. m_hasCount covers the first call, when an empty list could match the default
    // one before anything was counted.
    if (m_hasCount && people.constData() == m_countedPeople.constData() && people.size() == m_countedPeople.size())
        return m_unnamed;
    m_countedPeople = people;
    m_unnamed = engine.unnamedPeopleCount();
    m_hasCount = true;
    return m_unnamed;
}
