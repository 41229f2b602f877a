#pragma once

#include "engine/FullLibraryScanViewModel.h"
#include "services/images/ImageSourceService.h"

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PhotoLibraryService;
class Settings;
struct CandidateEmbeddingCache;
class SimilarFaceAnalyzer;

// The similar-face search: the user hands it one photo, it finds the largest face there,
// matches it against the people of the scan data and scores every stored photo of the
// matched people face by face. One instance per window, made after the scan engine and
// destroyed before it; it lives on the GUI thread and announces every change, so the screen
// draws from its fields alone and finds the same query and results after a tab switch.
//
// Decoding, detection, embeddings and the model load run on worker threads; at most three
// candidate photos are scored at once. A search raises the search generation when it starts
// and stops without writing anything once a newer search or reset() has raised it again.
// Results follow photo renames and drop photos that leave the scan data for the model's
// whole life.
class SimilarFacesViewModel : public QObject {
    Q_OBJECT

public:
    struct Result {
        QString id;            // the scored photo's identifier
        double similarity = 0; // its best face similarity to the query, 0...1
        friend bool operator==(const Result&, const Result&) = default;
    };
    using ResultList = QList<Result>;
    using ExportProgress = FullLibraryScanViewModel::ExportProgress;
    using DeleteCounts = FullLibraryScanViewModel::DeleteCounts;
    using IdentifierSet = QSet<QString>;
    using OptionalString = std::optional<QString>;

    struct ExportOutcome {
        int exported = 0;
        int failed = 0;
        QString folder; // the folder the export created inside the destination
        QString folderProblem{}; // why that folder could not be made; nothing was copied then
        QString failureReasons{}; // why copies failed, in plain words; may be empty
        bool folderRemoved = false; // every copy failed, and the folder made for them is gone
    };

    // What searches look at faces and photos with. The loader runs on a worker thread and
    // throws, with a message for the log, when the networks cannot be made ready; empty
    // means the networks installed beside the program. The photo library is the process-wide
    // one when empty.
    struct Environment {
        std::function<std::shared_ptr<const SimilarFaceAnalyzer>()> loadAnalyzer;
        std::shared_ptr<PhotoLibraryService> photoLibrary;
    };

    static constexpr double defaultThreshold = 0.8;
    static constexpr int scoringLimit = 3;
    static constexpr int queryMaxDimension = 1600;
    static constexpr int previewMaxDimension = 200;
    static constexpr int candidateMaxDimension = 1024;
    static const QString initialStatusText;

    Q_PROPERTY(OptionalString queryImagePath READ queryImagePath NOTIFY queryImagePathChanged)
    Q_PROPERTY(QImage queryThumbnail READ queryThumbnail NOTIFY queryThumbnailChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(OptionalString matchedPersonName READ matchedPersonName NOTIFY matchedPersonNameChanged)
    Q_PROPERTY(ResultList allResults READ allResults NOTIFY allResultsChanged)
    Q_PROPERTY(double similarityThreshold READ similarityThreshold WRITE setSimilarityThreshold NOTIFY similarityThresholdChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(IdentifierSet removedIdentifiers READ removedIdentifiers WRITE setRemovedIdentifiers NOTIFY removedIdentifiersChanged)
    Q_PROPERTY(IdentifierSet selectedForExport READ selectedForExport WRITE setSelectedForExport NOTIFY selectedForExportChanged)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(ExportProgress exportProgress READ exportProgress NOTIFY exportProgressChanged)

    // Reads the stored default threshold once; later changes of it reach the next model.
    SimilarFacesViewModel(FullLibraryScanViewModel& engine, const Settings& settings, Environment environment = {},
                          QObject* parent = nullptr);
    ~SimilarFacesViewModel() override;

    // The stored default threshold when it is a finite number, else 0.8.
    static double initialThreshold(const Settings& settings);

    const OptionalString& queryImagePath() const { return m_queryImagePath; }
    // Null while there is none.
    const QImage& queryThumbnail() const { return m_queryThumbnail; }
    bool isSearching() const { return m_isSearching; }
    const OptionalString& matchedPersonName() const { return m_matchedPersonName; }
    // Every photo the last search scored, in the order its scoring finished.
    const ResultList& allResults() const { return m_allResults; }
    double similarityThreshold() const { return m_similarityThreshold; }
    const QString& statusText() const { return m_statusText; }
    const IdentifierSet& removedIdentifiers() const { return m_removedIdentifiers; }
    const IdentifierSet& selectedForExport() const { return m_selectedForExport; }
    bool isExporting() const { return m_isExporting; }
    bool isDeleting() const { return m_isDeleting; }
    ExportProgress exportProgress() const { return m_exportProgress; }

    // A value that is not finite is ignored.
    void setSimilarityThreshold(double threshold);
    void setRemovedIdentifiers(IdentifierSet identifiers);
    void setSelectedForExport(IdentifierSet identifiers);

    // Searches the photo at this path; ignored while a search runs. Never throws: every
    // outcome is published in the fields.
    QCoro::Task<> search(QString imagePath);

    // The results at or above the threshold and not removed, best first; equal similarities
    // keep the order their scoring finished in. Computed on every call.
    ResultList results() const;
    // The ids of results() in that order that are ticked.
    QStringList selectedIdentifiersInOrder() const;

    // Starts over: a running search stops silently; exports and deletions go on.
    void reset();
    void renameIdentifier(const QString& from, const QString& to);
    // Ticks exactly the results shown.
    void selectAll();
    void toggleSelection(const QString& identifier);

    // Copies every ticked photo, shown or not, one at a time into a new dated folder inside
    // the destination, named after the matched person. Nothing when an export already runs.
    QCoro::Task<std::optional<ExportOutcome>> exportSelected(QString destinationFolder);
    // Deletes the photos through the engine; those gone leave the results and the ticks.
    // (0, 0) when a deletion already runs.
    QCoro::Task<DeleteCounts> deleteSelected(QStringList identifiers);

    // How many candidate photos the last finished search compared. For tools.
    int lastCandidateCount() const { return m_lastCandidateCount; }

signals:
    void queryImagePathChanged();
    void queryThumbnailChanged();
    void isSearchingChanged();
    void matchedPersonNameChanged();
    void allResultsChanged();
    void similarityThresholdChanged();
    void statusTextChanged();
    void removedIdentifiersChanged();
    void selectedForExportChanged();
    void isExportingChanged();
    void isDeletingChanged();
    void exportProgressChanged();

private:
    struct AnalyzerLoad {
        std::shared_ptr<const SimilarFaceAnalyzer> analyzer;
        QString error;
    };

    QCoro::Task<> runSearch(quint64 generation, QString imagePath);
    // The loaded analyzer, loading it off the GUI thread once; searches share one load.
    QCoro::Task<AnalyzerLoad> analyzer();
    bool isCurrent(quint64 generation) const { return generation == m_searchGeneration; }
    void fail(const QString& text);
    void publish(ResultList collected, const QString& personName);
    // Drops results and ticks of photos no longer in the scan data.
    void dropPhotosNotInScanData();
    ResultList withoutPhotosNotInScanData(ResultList results) const;

    void setQueryImagePath(OptionalString path);
    void setQueryThumbnail(QImage thumbnail);
    void setIsSearching(bool searching);
    void setMatchedPersonName(OptionalString name);
    void setAllResults(ResultList results);
    void setStatusText(const QString& text);
    void setIsExporting(bool exporting);
    void setIsDeleting(bool deleting);
    void setExportProgress(ExportProgress progress);

    OptionalString m_queryImagePath;
    QImage m_queryThumbnail;
    bool m_isSearching = false;
    OptionalString m_matchedPersonName;
    ResultList m_allResults;
    double m_similarityThreshold = defaultThreshold;
    QString m_statusText = initialStatusText;
    IdentifierSet m_removedIdentifiers;
    IdentifierSet m_selectedForExport;
    bool m_isExporting = false;
    bool m_isDeleting = false;
    ExportProgress m_exportProgress;

    QPointer<FullLibraryScanViewModel> m_engine;
    Environment m_environment;
    ImageSourceService m_imageSource;
    std::shared_ptr<const SimilarFaceAnalyzer> m_analyzer;
    std::optional<QFuture<AnalyzerLoad>> m_analyzerLoad; // while the analyzer loads
    quint64 m_searchGeneration = 0;
    // Renames seen while a search runs, applied to its results before they are published.
    QList<std::pair<QString, QString>> m_renamesDuringSearch;
    int m_lastCandidateCount = 0;
    // Face embeddings of scored photos, so a second search of the same person needs no
    // networks for them; dropped whenever the scan data changes.
    std::shared_ptr<CandidateEmbeddingCache> m_embeddingCache;
    bool m_dropPending = false;
};
