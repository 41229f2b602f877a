/*
 * Holds the state the similar-face screen draws from and the user's actions on it: filtering,
 * ticking, exporting, deleting and starting over. Every field is written through a setter that
 * signals only a real change, and the shown list is computed from all scored photos on demand, so
 * moving the threshold needs no new search. Two engine signals keep identifiers in step with the
 * library: renames are applied at once, and photos that left the scan data are dropped in a queued
 * pass. Export and deletion are coroutines that hold guarded pointers, because the model may be
 * destroyed while they wait.
 */
#include "similar/model/SimilarFacesViewModel.h"

#include "platform/settings/Settings.h"
#include "platform/settings/StoredSettings.h"
#include "services/exports/ExportFiles.h"
#include "services/photos/PhotoLibraryService.h"
#include "similar/model/SimilarFaceAnalyzer.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

const QString SimilarFacesViewModel::initialStatusText =
    QStringLiteral("Drop a photo to find matching faces in your library.");

// Defined in SimilarFaceSearch.cpp, which implements the rest of this class.
Q_DECLARE_LOGGING_CATEGORY(lcSimilar)

namespace {

// Names the export folder when no person is matched, as after a failed search.
const QString exportFolderFallbackName = QStringLiteral("Similar Faces");

// Fills in whatever the caller left empty, so the rest of the class can call the loader and
// dereference the photo library without testing them.
SimilarFacesViewModel::Environment completed(SimilarFacesViewModel::Environment environment)
{
    if (!environment.loadAnalyzer)
        environment.loadAnalyzer = [] {
            // Runs on the first search, not at construction. It asks for as many embedding
            // networks as photos are scored at once, three, so no scoring lane has to wait for
            // another's.
            return std::make_shared<const ModelSimilarFaceAnalyzer>(QString(), SimilarFacesViewModel::scoringLimit);
        };
    if (!environment.photoLibrary)
        environment.photoLibrary = std::make_shared<PhotoLibraryService>();
    return environment;
}

} // namespace

// The initialisers run in the order the header declares the members: m_imageSource takes the photo
// library from m_environment, so m_environment must stay declared before it. Both connections name
// this as context and end with the model.
SimilarFacesViewModel::SimilarFacesViewModel(FullLibraryScanViewModel& engine, const Settings& settings,
                                             Environment environment, QObject* parent)
    : QObject(parent)
    , m_similarityThreshold(initialThreshold(settings))
    , m_engine(&engine)
    , m_environment(completed(std::move(environment)))
    , m_imageSource(m_environment.photoLibrary)
{
    // For the model's whole life, not only while the screen is shown: results must not keep
    // an old name, nor a photo that is gone.
    connect(&engine, &FullLibraryScanViewModel::photoRenamed, this,
            [this](const FullLibraryScanViewModel::RenameEvent& event) {
                renameIdentifier(event.oldIdentifier, event.newIdentifier);
            });
    // Every scan-data change, not only those that rebuild the people: a scan keeps the people
    // as they are until it ends, while photos may still be deleted meanwhile.
    connect(&engine, &FullLibraryScanViewModel::scanDataChanged, this, [this] {
        // After the current event: a rename changes the scan data before it announces the
        // new name, and a burst of changes needs one pass.
        if (std::exchange(m_dropPending, true))
            return;
        // With this as context, a pass still queued when the model is destroyed is discarded. Five
        // changes within one event queue a single pass.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the pass, so a change announced while it runs queues another one
                // instead of being lost.
                m_dropPending = false;
                dropPhotosNotInScanData();
            },
            Qt::QueuedConnection);
    });
}

SimilarFacesViewModel::~SimilarFacesViewModel() = default;

double SimilarFacesViewModel::initialThreshold(const Settings& settings)
{
    return StoredSettings::defaultSimilarityThreshold(settings);
}

// Without an engine there is nothing to compare with, and the list comes back unchanged.
SimilarFacesViewModel::ResultList SimilarFacesViewModel::withoutPhotosNotInScanData(ResultList results) const
{
    if (!m_engine)
        return results;
    const auto& assets = m_engine->scanData().assetInfo;
    results.removeIf([&](const Result& result) { return !assets.contains(result.id); });
    return results;
}

// m_removedIdentifiers is left alone: results() looks it up only for photos still in m_allResults,
// so leftover entries have no effect.
void SimilarFacesViewModel::dropPhotosNotInScanData()
{
    if (!m_engine)
        return;
    const auto& assets = m_engine->scanData().assetInfo;
    setAllResults(withoutPhotosNotInScanData(m_allResults));
    IdentifierSet selected = m_selectedForExport;
    selected.removeIf([&](const QString& identifier) { return !assets.contains(identifier); });
    setSelectedForExport(std::move(selected));
}

// ---- results, selection and starting over ----------------------------------------------

SimilarFacesViewModel::ResultList SimilarFacesViewModel::results() const
{
    // The threshold is inclusive: at 0.8, scores of 0.79, 0.91 and 0.8 give 0.91 and then 0.8. The
    // stored list keeps its order, since only this copy is sorted.
    ResultList shown;
    for (const Result& result : m_allResults)
        if (result.similarity >= m_similarityThreshold && !m_removedIdentifiers.contains(result.id))
            shown.append(result);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Result& a, const Result& b) { return a.similarity > b.similarity; });
    return shown;
}

QStringList SimilarFacesViewModel::selectedIdentifiersInOrder() const
{
    // Ticked photos that the threshold or a removal hides are left out here, while
    // exportSelected() takes every ticked one.
    QStringList identifiers;
    for (const Result& result : results())
        if (m_selectedForExport.contains(result.id))
            identifiers.append(result.id);
    return identifiers;
}

void SimilarFacesViewModel::reset()
{
    // This alone stops a running search: it finds itself superseded when its current wait ends.
    // Clearing the flag below lets a new search start without waiting for that. The threshold, the
    // loaded analyzer and the cached embeddings are kept.
    ++m_searchGeneration;
    m_renamesDuringSearch.clear();
    setIsSearching(false);
    setQueryImagePath(std::nullopt);
    setQueryThumbnail({});
    setAllResults({});
    setRemovedIdentifiers({});
    setSelectedForExport({});
    setMatchedPersonName(std::nullopt);
    setStatusText(initialStatusText);
}

void SimilarFacesViewModel::renameIdentifier(const QString& from, const QString& to)
{
    // The results of a running search are still local to runSearch(), out of reach here, so the
    // rename is noted for publish() to apply.
    if (m_isSearching)
        m_renamesDuringSearch.append({from, to});
    ResultList renamed = m_allResults;
    for (Result& result : renamed)
        if (result.id == from)
            result.id = to;
    setAllResults(std::move(renamed));
    const auto renamedIn = [&](IdentifierSet set) {
        // The new name goes in only if the old one was there; otherwise a rename would tick or
        // hide a photo the user never touched.
        if (set.remove(from))
            set.insert(to);
        return set;
    };
    setRemovedIdentifiers(renamedIn(m_removedIdentifiers));
    setSelectedForExport(renamedIn(m_selectedForExport));
}

void SimilarFacesViewModel::selectAll()
{
    IdentifierSet shown;
    for (const Result& result : results())
        shown.insert(result.id);
    setSelectedForExport(std::move(shown));
}

void SimilarFacesViewModel::toggleSelection(const QString& identifier)
{
    IdentifierSet selected = m_selectedForExport;
    // remove() reports whether the identifier was ticked, so one call both unticks it and tells
    // whether to tick it instead.
    if (!selected.remove(identifier))
        selected.insert(identifier);
    setSelectedForExport(std::move(selected));
}

// ---- export and delete -----------------------------------------------------------------

QCoro::Task<std::optional<SimilarFacesViewModel::ExportOutcome>>
SimilarFacesViewModel::exportSelected(QString destinationFolder)
{
    if (m_isExporting)
        co_return std::nullopt;
    // The coroutine may resume after the model is destroyed, so members are used after an await
    // only once this pointer has been tested.
    QPointer<SimilarFacesViewModel> self(this);
    setIsExporting(true);
    // However the export ends, it is over: nothing may leave it running for good.
    const auto over = qScopeGuard([self] {
        if (self)
            self->setIsExporting(false);
    });
    // A snapshot: ticks changed during the export affect only the next one. A QSet has no order,
    // so photos are not copied in the order the screen shows them.
    const QStringList identifiers(m_selectedForExport.cbegin(), m_selectedForExport.cend());
    const int total = int(identifiers.size());
    setExportProgress({0, total});
    // A copy in the coroutine's frame, so the copying never goes back to the model for it.
    const PhotoLibraryService library = *m_environment.photoLibrary;
    ExportOutcome outcome;
    const ExportFiles::ExportFolder folder =
        ExportFiles::makeExportFolder(m_matchedPersonName.value_or(exportFolderFallbackName), destinationFolder);
    outcome.folder = folder.path;
    outcome.folderProblem = folder.problem;
    QList<ExportFiles::CopyOutcome> failures;
    // When the folder could not be made the loop does not run at all, and both counts stay 0 with
    // folderProblem telling why.
    for (int i = 0; folder.problem.isEmpty() && i < total; ++i) {
        // Starts as failed, so a copy that throws is counted and explained like one that reports
        // failure.
        ExportFiles::CopyOutcome copied = ExportFiles::CopyOutcome::failed;
        try {
            auto copying = ExportFiles::exportOne(identifiers[i], outcome.folder, library);
            copied = co_await copying;
        } catch (const std::exception& e) {
            qCWarning(lcSimilar) << "a photo could not be exported:" << e.what();
        } catch (...) {
            qCWarning(lcSimilar) << "a photo could not be exported";
        }
        if (copied == ExportFiles::CopyOutcome::copied) {
            ++outcome.exported;
        } else {
            ++outcome.failed;
            failures.append(copied);
        }
        // The window is closing: nobody waits for the rest.
        if (!self)
            co_return outcome;
        // Counts photos attempted, not copied: three photos of which one fails still end at {3,
        // 3}, with 2 exported and 1 failed.
        setExportProgress({i + 1, total});
    }
    outcome.failureReasons = ExportFiles::failureReasons(failures);
    // An export whose every copy failed leaves no empty folder behind to puzzle over.
    outcome.folderRemoved = folder.problem.isEmpty() && outcome.exported == 0 && outcome.failed > 0
        && ExportFiles::removeIfEmpty(folder.path);
    co_return outcome;
}

QCoro::Task<SimilarFacesViewModel::DeleteCounts> SimilarFacesViewModel::deleteSelected(QStringList identifiers)
{
    if (m_isDeleting || !m_engine)
        co_return DeleteCounts{};
    QPointer<SimilarFacesViewModel> self(this);
    // Held apart from self because either can go during the wait. The scan data is still needed
    // for the counts when only the model is gone.
    QPointer<FullLibraryScanViewModel> engine = m_engine;
    setIsDeleting(true);
    // Runs when the coroutine's locals are destroyed, which comes before the awaiting caller
    // resumes, so that caller already finds isDeleting false.
    const auto over = qScopeGuard([self] {
        if (self)
            self->setIsDeleting(false);
    });
    std::optional<DeleteCounts> counts;
    try {
        auto deleting = engine->deletePhotos(identifiers);
        counts = co_await deleting;
    } catch (const std::exception& e) {
        qCWarning(lcSimilar) << "deleting photos failed:" << e.what();
    } catch (...) {
        qCWarning(lcSimilar) << "deleting photos failed";
    }
    // The counts do not say which photos went, so this is read from the scan data after the wait.
    // If deleting five photos throws after two have left it, the result is {2, 3}; if the engine
    // is gone too, it is {0, 5}.
    IdentifierSet gone;
    if (engine) {
        const auto& assets = engine->scanData().assetInfo;
        for (const QString& identifier : identifiers)
            if (!assets.contains(identifier))
                gone.insert(identifier);
    }
    // A deletion that broke off counts what left the scan data as deleted, the rest as failed.
    if (!counts)
        counts = DeleteCounts{int(gone.size()), int(identifiers.size() - gone.size())};
    // The caller gets its counts even when there is no model left to update.
    if (!self)
        co_return *counts;
    // Taken out here at once, so the caller does not resume to a list that still waits for the
    // queued pass.
    ResultList kept = m_allResults;
    kept.removeIf([&](const Result& result) { return gone.contains(result.id); });
    setAllResults(std::move(kept));
    setSelectedForExport(m_selectedForExport - gone);
    co_return *counts;
}

// ---- setters ---------------------------------------------------------------------------

namespace {

// Shared by nearly all the setters. An equal value is dropped without a signal, so callers may set
// fields freely. The field is written before the signal goes out, so a slot reading the model sees
// the new value. The field's type must have ==.
template <typename T, typename Signal>
void assign(SimilarFacesViewModel* model, T& field, T value, Signal changed)
{
    if (field == value)
        return;
    field = std::move(value);
    emit(model->*changed)();
}

} // namespace

void SimilarFacesViewModel::setSimilarityThreshold(double threshold)
{
    // A NaN would equal nothing, not even itself, so every call would signal a change, and
    // results() would be empty because no score compares as at or above it.
    if (std::isfinite(threshold))
        assign(this, m_similarityThreshold, threshold, &SimilarFacesViewModel::similarityThresholdChanged);
}
void SimilarFacesViewModel::setRemovedIdentifiers(IdentifierSet identifiers)
{
    assign(this, m_removedIdentifiers, std::move(identifiers), &SimilarFacesViewModel::removedIdentifiersChanged);
}
void SimilarFacesViewModel::setSelectedForExport(IdentifierSet identifiers)
{
    assign(this, m_selectedForExport, std::move(identifiers), &SimilarFacesViewModel::selectedForExportChanged);
}
void SimilarFacesViewModel::setQueryImagePath(OptionalString path)
{
    assign(this, m_queryImagePath, std::move(path), &SimilarFacesViewModel::queryImagePathChanged);
}
void SimilarFacesViewModel::setQueryThumbnail(QImage thumbnail)
{
    // Compared by identity only: a pixel comparison would cost more than the redraw.
    if (m_queryThumbnail.isNull() && thumbnail.isNull())
        return;
    // Every call that gets here signals, even one that passes the same image again.
    m_queryThumbnail = std::move(thumbnail);
    emit queryThumbnailChanged();
}
void SimilarFacesViewModel::setIsSearching(bool searching)
{
    assign(this, m_isSearching, searching, &SimilarFacesViewModel::isSearchingChanged);
}
void SimilarFacesViewModel::setMatchedPersonName(OptionalString name)
{
    assign(this, m_matchedPersonName, std::move(name), &SimilarFacesViewModel::matchedPersonNameChanged);
}
void SimilarFacesViewModel::setAllResults(ResultList results)
{
    // Lists are compared entry by entry, so the same results in another order count as a change.
    assign(this, m_allResults, std::move(results), &SimilarFacesViewModel::allResultsChanged);
}
void SimilarFacesViewModel::setStatusText(const QString& text)
{
    assign(this, m_statusText, text, &SimilarFacesViewModel::statusTextChanged);
}
void SimilarFacesViewModel::setIsExporting(bool exporting)
{
    assign(this, m_isExporting, exporting, &SimilarFacesViewModel::isExportingChanged);
}
void SimilarFacesViewModel::setIsDeleting(bool deleting)
{
    assign(this, m_isDeleting, deleting, &SimilarFacesViewModel::isDeletingChanged);
}
void SimilarFacesViewModel::setExportProgress(ExportProgress progress)
{
    // Nothing sets this back when an export ends: {3, 3} stays until the next export starts with
    // {0, total}. Use isExporting() to tell whether one is running.
    assign(this, m_exportProgress, progress, &SimilarFacesViewModel::exportProgressChanged);
}
