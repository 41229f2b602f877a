#pragma once

#include "platform/async/AsyncSemaphore.h"
#include "engine/DeletionMessages.h"
#include "engine/PeopleCounting.h"
#include "engine/QuitDecision.h"
#include "engine/SourceConnection.h"
#include "platform/async/CancellationToken.h"
#include "engine/SourceTallies.h"
#include "platform/core/Date.h"
#include "services/records/FolderSource.h"
#include "services/records/LibraryScanData.h"
#include "services/records/PersonRecord.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

struct AlertRequest;
struct AssetRemoval;
class Clock;
class DesktopIntegration;
class FaceDetectionService;
class FaceReanalysis;
class FaceEmbeddingService;
class FolderAccess;
class FolderChooser;
class FolderScanService;
class MissingPhotos;
struct MissingLibraryPhotos;
class PeopleMatchIndex;
class PersistenceStore;
struct ReconnectedPhotos;
class PhotoLibraryService;
class Presenter;
struct PhotoAsset;
struct ImageFileListing;
class ScanAnalyzer;
class ScanSourceStore;
class Settings;
struct DetectedFace;

// The scan engine: owns the scan data and every piece of library state the screens draw.
// Lives on the GUI thread; every operation runs there. Screens read scanData() through the
// const accessor and must not keep references into it across an event-loop turn, since any
// operation may replace what they point at.
//
// Every change of the scan data runs the change hook (scanDataDidChange): scanRevision rises
// by the number of changes, scanDataChanged is emitted, then people and photoCounts are
// rebuilt unless suppressPeopleRefresh is set. Caches derived from the scan data are valid while
// scanRevision is unchanged. Operations that change the scan data save it before returning:
// the save is queued then, in order, and written on a worker.
//
// The engine's operations are defined in one source file per concern: state and start-up
// (FullLibraryScanViewModel.cpp), people (PeopleOperations.cpp), sources
// (SourceManagement.cpp, SourceReconnection.cpp), the scan (ScanPipeline.cpp, PersonAssignment.cpp), duplicates
// (DuplicateGrouping.cpp), photo information and rename (PhotoInformation.cpp), sources out of
// reach (SourceConnection.cpp), deletion
// (PhotoDeletion.cpp) and export (PersonExport.cpp).
class FullLibraryScanViewModel : public QObject {
    Q_OBJECT

public:
    // ---- nested types --------------------------------------------------------------------

    struct ExportProgress {
        int done = 0;
        int total = 0;
        friend bool operator==(const ExportProgress&, const ExportProgress&) = default;
    };

    enum class DuplicateMatchingCriteria { similarPhotos, exactMatch, fileName, fileSize };
    static QString rawValue(DuplicateMatchingCriteria criteria);
    // Exact, case-sensitive; any other text gives nothing.
    static std::optional<DuplicateMatchingCriteria> duplicateMatchingCriteria(const QString& rawValue);
    static const QList<DuplicateMatchingCriteria>& allDuplicateMatchingCriteria();

    struct DuplicateGroup {
        QString id;              // unique within one result
        QStringList identifiers; // at least two; the copy to keep first
        friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;
    };

    struct DuplicateSummary {
        qint64 groupCount = 0;
        qint64 recoverableBytes = 0;
        friend bool operator==(const DuplicateSummary&, const DuplicateSummary&) = default;
    };

    struct RenameEvent {
        QString oldIdentifier;
        QString newIdentifier;
        QUuid token; // new for every event, so equal renames are still two events
        friend bool operator==(const RenameEvent&, const RenameEvent&) = default;
    };

    struct PhotoRenameError {
        enum class Kind { failed, notALocalFile, emptyName, invalidCharacters, alreadyExists, notConnected };
        Kind kind = Kind::failed;
        QString systemMessage; // what the file system said, for `failed`; the drive, for `notConnected`
        QString localizedDescription() const;
        friend bool operator==(const PhotoRenameError&, const PhotoRenameError&) = default;
    };
    // The new identifier, or why the rename failed.
    using PhotoRenameResult = std::variant<QString, PhotoRenameError>;

    struct DeleteCounts {
        int removed = 0;     // left Trelvane: moved to the Trash, or already gone
        int failed = 0;      // kept because they could not be moved
        int kept = 0;        // refused by the caller's check just before they would have moved
        int alreadyGone = 0; // of those removed, the ones no longer on disk
        // Why photos could not be moved and how many were already gone, in plain words; empty
        // when every photo went to the Trash.
        QString summary{};
        // Why the failed ones stayed, for a caller that adds reasons of its own.
        DeletionMessages::KeptReasons reasons{};
        friend bool operator==(const DeleteCounts&, const DeleteCounts&) = default;
    };

    // What deleting one photo came to.
    enum class DeleteOutcome {
        deleted,     // moved to the Trash; it left Trelvane
        alreadyGone, // no longer on disk; it left Trelvane, and the status text says so
        kept,        // still there; the status text says why
    };

    struct FileDates {
        std::optional<Date> created;
        std::optional<Date> modified;
    };

    // What the engine works with. Empty services are made by the engine itself; the folder
    // chooser, presenter and desktop come from the application (tests pass fakes), and an
    // operation that needs a missing one does nothing and logs it.
    struct Collaborators {
        std::shared_ptr<Settings> settings;             // the standard store when empty
        std::shared_ptr<PhotoLibraryService> photoLibrary;
        std::shared_ptr<FolderScanService> folderScan;
        std::shared_ptr<FolderChooser> folderChooser;
        std::shared_ptr<Presenter> presenter;
        std::shared_ptr<DesktopIntegration> desktop;
        std::shared_ptr<Clock> clock;                   // the system clock when empty
        std::shared_ptr<FolderAccess> folderAccess;     // the file system when empty
        // The scan-data file; the standard one in the data folder when empty.
        QString scanDataFile;
        // The system's words when the data folder's disk was full at start: nothing of the
        // scan data is saved in this run then.
        QString dataDiskFull;
        // Where removable volumes are mounted; the first of /run/media/$USER, /media/$USER
        // and /mnt that exists when empty.
        QString volumesRoot;
    };

    using PhotoCounts = QHash<QUuid, int>;
    using PersonList = QList<PersonRecord>;
    using FolderSourceList = QList<FolderSource>;
    using UuidSet = QSet<QUuid>;
    using LabelSet = QSet<QString>;
    using OptionalUuid = std::optional<QUuid>;
    using OptionalString = std::optional<QString>;
    using OptionalDate = std::optional<Date>;
    using OptionalDouble = std::optional<double>;
    using OptionalBool = std::optional<bool>;
    using OptionalRenameEvent = std::optional<RenameEvent>;
    using OptionalDuplicateSummary = std::optional<DuplicateSummary>;

    // ---- observable state, in declaration order ------------------------------------------

    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(OptionalUuid exportingPersonID READ exportingPersonID NOTIFY exportingPersonIDChanged)
    Q_PROPERTY(ExportProgress exportProgress READ exportProgress NOTIFY exportProgressChanged)
    Q_PROPERTY(OptionalString exportResultMessage READ exportResultMessage NOTIFY exportResultMessageChanged)
    Q_PROPERTY(bool isDeletingGroup READ isDeletingGroup NOTIFY isDeletingGroupChanged)
    Q_PROPERTY(int scannedCount READ scannedCount NOTIFY scannedCountChanged)
    Q_PROPERTY(int totalToScan READ totalToScan NOTIFY totalToScanChanged)
    Q_PROPERTY(PersonList people READ people NOTIFY peopleChanged)
    Q_PROPERTY(PhotoCounts photoCounts READ photoCounts NOTIFY photoCountsChanged)
    Q_PROPERTY(OptionalDate scanStartDate READ scanStartDate NOTIFY scanStartDateChanged)
    Q_PROPERTY(OptionalDouble lastScanDuration READ lastScanDuration NOTIFY lastScanDurationChanged)
    Q_PROPERTY(FolderSourceList folderSources READ folderSources NOTIFY folderSourcesChanged)
    Q_PROPERTY(OptionalBool photosPermissionGranted READ photosPermissionGranted NOTIFY photosPermissionGrantedChanged)
    Q_PROPERTY(OptionalDate lastScanDate READ lastScanDate NOTIFY lastScanDateChanged)
    Q_PROPERTY(bool photosLibraryEnabled READ photosLibraryEnabled WRITE setPhotosLibraryEnabled NOTIFY photosLibraryEnabledChanged)
    Q_PROPERTY(UuidSet sourcesNeedingReconnect READ sourcesNeedingReconnect NOTIFY sourcesNeedingReconnectChanged)
    Q_PROPERTY(LabelSet enabledSourceLabels READ enabledSourceLabels NOTIFY enabledSourceLabelsChanged)
    Q_PROPERTY(OptionalRenameEvent renameEvent READ renameEvent NOTIFY renameEventChanged)
    Q_PROPERTY(OptionalDuplicateSummary duplicateSummary READ duplicateSummary NOTIFY duplicateSummaryChanged)

    // Start-up: loads the scan data and the sources and restores folder access,
    // synchronously, before the first screen is drawn. Never fails and removes nothing.
    explicit FullLibraryScanViewModel(Collaborators collaborators = {}, QObject* parent = nullptr);
    // With StartUp::later the constructor makes the engine's services only, and startUp()
    // does the rest: the window shows and answers while the data is read and checked.
    enum class StartUp { now, later };
    FullLibraryScanViewModel(Collaborators collaborators, StartUp startUp, QObject* parent = nullptr);
    ~FullLibraryScanViewModel() override;

    // Reads the scan data and counts the people on a worker, then applies the outcome in one
    // step: the engine is then what StartUp::now makes. Nothing may use the engine before it
    // has finished.
    QCoro::Task<> startUp();
    bool hasStarted() const { return m_started; }

    const QString& statusText() const { return m_statusText; }
    bool isScanning() const { return m_isScanning; }
    const OptionalUuid& exportingPersonID() const { return m_exportingPersonID; }
    ExportProgress exportProgress() const { return m_exportProgress; }
    const OptionalString& exportResultMessage() const { return m_exportResultMessage; }
    bool isDeletingGroup() const { return m_isDeletingGroup; }
    int scannedCount() const { return m_scannedCount; }
    int totalToScan() const { return m_totalToScan; }
    const PersonList& people() const { return m_people; }
    const PhotoCounts& photoCounts() const { return m_photoCounts; }
    const OptionalDate& scanStartDate() const { return m_scanStartDate; }
    const OptionalDouble& lastScanDuration() const { return m_lastScanDuration; }
    const FolderSourceList& folderSources() const { return m_folderSources; }
    const OptionalBool& photosPermissionGranted() const { return m_photosPermissionGranted; }
    const OptionalDate& lastScanDate() const { return m_lastScanDate; }
    bool photosLibraryEnabled() const { return m_photosLibraryEnabled; }
    const UuidSet& sourcesNeedingReconnect() const { return m_sourcesNeedingReconnect; }
    const LabelSet& enabledSourceLabels() const { return m_enabledSourceLabels; }
    const OptionalRenameEvent& renameEvent() const { return m_renameEvent; }
    const OptionalDuplicateSummary& duplicateSummary() const { return m_duplicateSummary; }

    // The screens flip the Photos library and store the flag themselves; the engine only
    // holds it for the next scan.
    void setPhotosLibraryEnabled(bool enabled)
    {
        if (m_photosLibraryEnabled == enabled)
            return;
        m_photosLibraryEnabled = enabled;
        emit photosLibraryEnabledChanged();
    }

    // ---- plain state ---------------------------------------------------------------------

    const LibraryScanData& scanData() const { return m_scanData; }
    // Returns once every save made so far is on disk. The window never waits for saves; tools
    // and tests that read the file do.
    void finishSaving();
    // After finishSaving: why the data is not on disk (its last write failed, or the store
    // refuses saves), or nothing when it is.
    std::optional<QString> scanDataNotSaved() const;
    // Before the window closes: waits for the queued saves, saves once more when the last
    // write failed, and when that fails too asks whether to quit and drop the changes.
    // True when quitting may go on.
    QCoro::Task<bool> prepareToQuit();
    // Makes every quit from now on one that cannot be declined (a signal from the session or
    // the system): nothing is asked, a question open now is settled after one more save
    // attempt, and what still cannot be saved is logged. The quit itself is the caller's.
    void insistOnQuitting() { m_quitDecision.insist(); }
    qint64 scanRevision() const { return m_scanRevision; }
    bool suppressPeopleRefresh() const { return m_suppressPeopleRefresh; }
    qint64 nextPersonNumber() const { return m_nextPersonNumber; }
    Date lastCheckpointDate() const { return m_lastCheckpointDate; }
    // The folder of every source whose access is running, by source id.
    const QHash<QUuid, QString>& activeFolderAccess() const { return m_activeFolderAccess; }

    // ---- state, visibility and prunes ----------------------------------------------------

    // Rebuilds people and photoCounts from the faces on visible photos; both are assigned
    // (and notified) on every call.
    void refreshPeople();
    // A photo is visible while it has facts whose source label is enabled.
    bool isVisible(const QString& identifier) const;
    // Scanned photos that are visible. This count, visibleFaceCount and photoCount are
    // kept as tallies that follow every change, so screens may ask at every refresh.
    int visiblePhotoCount() const;
    // The labels of the sources enabled now.
    LabelSet defaultEnabledSourceLabels() const;
    // Makes the sources enabled now the visible ones and stores them.
    void saveEnabledSourceLabels();
    // Reopens every folder source and records which need reconnecting.
    void restoreFolderAccess();
    // Removes photos with their faces, moves representatives, drops people left without
    // faces whose representative went, and saves. An empty set changes and saves nothing.
    void removeAssets(const QSet<QString>& identifiers);
    // The same, with the faces and people worked out on a worker; done here after all when
    // the scan data changed meanwhile.
    QCoro::Task<> removeAssetsOffMain(QSet<QString> identifiers);

    // ---- people --------------------------------------------------------------------------

    // Faces, of anyone, on visible photos.
    int visibleFaceCount() const;
    // Visible people whose name is still automatic ("Person" and a number).
    int unnamedPeopleCount() const;
    static bool isAutomaticName(const QString& name);
    // The person's visible photos, each once, in the order of their first face.
    QStringList photoIdentifiers(const QUuid& personId) const;
    // The first few (PeopleCounting::firstPhotoCount) of them as of the last refresh of the
    // people, as photoCounts is: for previews, which need not walk every face.
    QStringList firstPhotoIdentifiers(const QUuid& personId) const { return m_firstPhotos.value(personId); }
    void renamePerson(QUuid personId, QString name);
    // Moves the source's faces to the target. The engine's current records of both are
    // used, found by id; the arguments name the two people.
    void mergePerson(const PersonRecord& source, const PersonRecord& target);
    void deletePerson(QUuid personId);
    // How many of the person's visible photos also hold someone else's face.
    int photosWithOtherPeopleCount(const QUuid& personId) const;
    // The same for a caller that already holds photoIdentifiers(personId): one pass over
    // every face fewer.
    int photosWithOtherPeopleCount(const QUuid& personId, const QStringList& ownPhotos) const;
    // Faces of the given people on visible photos, grouped by photo in stored order.
    QHash<QString, QList<FaceRecord>> facesByPhoto(const QSet<QUuid>& personIds) const;

    // ---- sources -------------------------------------------------------------------------

    int photoCount(const QString& sourceLabel) const;
    // Newest capture date first; undated photos last.
    QStringList photoIdentifiers(const QString& sourceLabel) const;
    // The same order over the given facts, whatever labels are enabled. Reads only its
    // arguments, so it runs on any thread.
    static QStringList sortedPhotoIdentifiers(const QHash<QString, ScannedAssetInfo>& assetInfo,
                                              const QString& sourceLabel);
    QStringList librarySourceLabels() const;
    double scanProgress() const;
    // Where removable drives are mounted; empty when none of the usual places exists.
    QString volumesRoot() const;
    // Why a source in sourcesNeedingReconnect is out of reach; nothing for one that is not
    // (SourceConnection.cpp).
    std::optional<SourceConnection::Absence> folderAbsence(const QUuid& sourceId) const;
    // The name of the source or drive that keeps a file photo out of reach: its file is not
    // there and its source is not connected, or a drive a walk found holding it is unplugged.
    // Nothing when the file is there, or nothing tells it is out of reach rather than gone.
    std::optional<QString> notConnectedDriveOf(const QString& identifier) const;
    // The enabled sources the last scan could not reach, by name, as its end status names them.
    const QStringList& lastScanSkippedSources() const;
    // Both ask the user for a folder and finish when the user has chosen or cancelled. A
    // folder that already is a source is not added again: that source is enabled instead.
    QCoro::Task<> addFolderSource(std::optional<QString> categoryKey = std::nullopt,
                                  std::optional<QString> startingAt = std::nullopt);
    QCoro::Task<> reconnectFolderSource(QUuid sourceId);
    void setFolderSource(QUuid sourceId, bool enabled);
    // Removes the source and the photos in its folder. When named people would leave with
    // them, the user is asked first, and Cancel keeps everything.
    QCoro::Task<> removeFolderSource(FolderSource source);
    void resetAllScanData();

    // ---- the scan ------------------------------------------------------------------------

    // Starts a scan when the settings ask for one at launch; says whether it did.
    bool autoScanIfNeeded();
    // Runs one whole scan; returns at once while one runs. Never throws.
    QCoro::Task<> startScan();
    // Assigns the faces of one analysed photo to people, creating people as needed.
    void assignFaces(const QList<DetectedFace>& faces, const QString& photoIdentifier);

    // What scans analyse images with and how many they analyse at once. The defaults are
    // the face networks, loaded by the first scan that has work, and the machine's
    // processor count; tests and tools replace them before the first scan. The loader
    // throws, with a message for the user, when the analysis cannot be made ready.
    struct ScanEnvironment {
        std::function<std::shared_ptr<ScanAnalyzer>()> loadAnalyzer;
        int processorCount = 0;
    };
    void setScanEnvironment(ScanEnvironment environment);
    // Analyses running at once for a machine with this many processors.
    static int scanChildLimit(int processorCount);

    // ---- duplicates ----------------------------------------------------------------------

    // Similar photos are fingerprints within 8 bits, directly or through others; two photos
    // that both show people, none of them shared, are never in one group (groupSimilarPhotos).
    QList<DuplicateGroup> duplicateGroups(DuplicateMatchingCriteria criteria);
    // The groups of the current data when they are cached; none while they are not (grouping
    // a large library takes long: a screen asks with requestDuplicateGroups instead).
    std::optional<QList<DuplicateGroup>> cachedDuplicateGroups(DuplicateMatchingCriteria criteria) const;
    // Groups the current data on a worker unless its groups are cached or already being
    // made; duplicateGroupsCached follows once they are cached. A result that the data
    // outran is dropped: who still wants the groups asks again when the data changes.
    void requestDuplicateGroups(DuplicateMatchingCriteria criteria);
    // Recomputes the similar-photo groups off the GUI thread and publishes the summary,
    // unless the scan data changed meanwhile.
    QCoro::Task<> warmSimilarPhotosCache();

    // ---- photo information and rename ----------------------------------------------------

    QString displayName(const QString& identifier);
    QString locationDescription(const QString& identifier) const;
    std::optional<std::pair<qint64, qint64>> pixelDimensions(const QString& identifier) const;
    // Not const: a Photos item is named through displayName, which fills the name cache.
    QString fileTypeLabel(const QString& identifier);
    FileDates fileDates(const QString& identifier) const;
    std::optional<qint64> fileSize(const QString& identifier) const;
    PhotoRenameResult renamePhoto(const QString& identifier, const QString& newName);

    // ---- deletion ------------------------------------------------------------------------

    // One deletion at a time, first come, first served. The slot is held while the returned
    // guard lives and passes to the next waiter when it is destroyed or released, so every
    // path out of the holder gives it up, also when the holder is gone before its turn.
    using DeleteSlot = AsyncMutex::Guard;
    QCoro::Task<DeleteSlot> acquireDeleteSlot();
    bool isDeleteInFlight() const;
    // The caller holds the delete slot around the call.
    QCoro::Task<DeleteOutcome> deletePhoto(QString identifier);
    using DeleteProgress = std::function<void(int done, int total)>;
    // Asked on the Trash worker while the slot is held, just before each photo moves (before
    // the Photos confirmation for library items): false keeps the photo where it is. It reads
    // only its own captures; the calls come one after another.
    using DeleteCheck = std::function<bool(const QString& identifier)>;
    QCoro::Task<DeleteCounts> deletePhotos(QStringList identifiers, DeleteProgress progress = {},
                                           DeleteCheck check = {});
    QCoro::Task<DeleteCounts> deletePersonAndPhotos(QUuid personId);

    // ---- export --------------------------------------------------------------------------

    // Returns at once; does nothing while an export runs or when the person has no visible
    // photo. The completion runs when the export has finished.
    void exportPhotos(const PersonRecord& person, const QString& destinationFolder,
                      std::function<void()> completion);
    // The user has read the export's result: the message goes.
    void clearExportResultMessage();

signals:
    void statusTextChanged();
    void isScanningChanged();
    void exportingPersonIDChanged();
    void exportProgressChanged();
    void exportResultMessageChanged();
    void isDeletingGroupChanged();
    void scannedCountChanged();
    void totalToScanChanged();
    void peopleChanged();
    void photoCountsChanged();
    void scanStartDateChanged();
    void lastScanDurationChanged();
    void folderSourcesChanged();
    void photosPermissionGrantedChanged();
    void lastScanDateChanged();
    void photosLibraryEnabledChanged();
    void sourcesNeedingReconnectChanged();
    void lastScanSkippedSourcesChanged();
    void enabledSourceLabelsChanged();
    void renameEventChanged();
    void duplicateSummaryChanged();
    // Groups made on a worker have been cached for the current data.
    void duplicateGroupsCached();
    // Once per rename, with the value just published in renameEvent.
    void photoRenamed(const FullLibraryScanViewModel::RenameEvent& event);
    // On every change of the scan data, also while people refreshes are suppressed.
    void scanDataChanged();
    // Once per scan that failed (not one that found nothing new), with the status text that
    // says why.
    void scanFailed(const QString& message);

private:
    // ---- shared helpers for every concern ------------------------------------------------

    // Whose photo counts a change of the scan data can have changed: everyone's, or only
    // those of a few people (the others keep theirs; the list of people is still rebuilt).
    struct PeopleChange {
        bool everyone = true;
        QSet<QUuid> recount;
        static PeopleChange all() { return {}; }
        static PeopleChange only(QSet<QUuid> personIds) { return {false, std::move(personIds)}; }
    };
    // The change hook for `changes` changes just made to m_scanData: the revision rises by
    // that many and the people are rebuilt once, unless suppressed. Operations that change
    // many photos report their changes together so the people are rebuilt once at the end;
    // those that name the people they touched have only those counted again.
    void scanDataDidChange(qint64 changes = 1, const PeopleChange& people = PeopleChange::all());
    // Counts the given people again and rebuilds the list of people from the counts.
    void refreshPeopleOf(const QSet<QUuid>& personIds);
    void applyPeople(PeopleCounting::Counts counts);
    // The removal's effects on m_scanData, made on the data it was worked out from.
    void applyRemoval(AssetRemoval removal);
    // refreshPeople on a worker, over a copy of the data. With `current`, the result is
    // applied only while the data is unchanged (counted again otherwise); without, it stands
    // for the people as of the call, as a refresh at that moment would have left them.
    // Either way a refresh applied after this one started wins.
    QCoro::Task<> refreshPeopleOffMain(bool current);
    // The first three steps of saveEnabledSourceLabels, without the refresh of the people.
    void applyEnabledSourceLabels();
    // Saves the scan data: encoded and written on the store's queue, after any save still in
    // flight and before any later one, while the GUI thread goes on.
    void saveScanData();
    // ---- reports of what may not be kept (SaveReports.cpp) -------------------------------

    // After a save: when the store refuses saves, says so in the status text and, the first
    // time, in an alert.
    void reportSaveRefusal();
    // The store and the settings report failed writes here, on this thread: each is told
    // once until a write goes through, and again when one fails after that.
    void watchWrites();
    void stopWatchingWrites();
    void reportWriteFailure();
    void reportSettingsWriteFailure();
    // After start-up: an undecodable data file that was moved aside, once.
    void reportMovedAside();
    // Shows the alert on the next turn of the event loop (the first report may come from
    // start-up, before the window is shown).
    void presentLater(const AlertRequest& alert);
    void saveFolderSources();
    void setStatusText(const QString& text);
    // Sets the status text and reports the scan as failed.
    void failScan(const QString& message);
    // The tallies of the scan data as it is now.
    const SourceTallies& sourceTallies() const { return m_sourceTallies; }
    void setFolderSources(FolderSourceList sources);
    void setSourcesNeedingReconnect(UuidSet ids);
    // The drive test and the reopen rule of SourceConnection.cpp, over the remembered mount points.
    SourceConnection::MountTest mountTest() const;
    bool isUnpluggedDriveFolder(const QString& folder) const;
    void setLastScanSkippedSources(QStringList names);
    QStringList unreachableEnabledSourceNames() const;
    // A scan's last status: the text, then the sources it skipped, which it also records.
    void endStatus(const QString& text);
    QString withSkippedSources(const QString& text) const;
    Date now() const;

    // ---- start-up, visibility and prunes (FullLibraryScanViewModel.cpp, StartUp.cpp) -----

    // Makes these labels the visible ones in the settings too; an unfinished scan is then
    // accounted for.
    void storeEnabledSourceLabels(LabelSet labels);
    // The same, leaving an unfinished scan's record alone.
    void writeEnabledSourceLabels(LabelSet labels);
    // Records, with the scan's first checkpoint that saves, the sources of the scan, until
    // it ends: the next start shows them when the program ended first.
    void rememberUnfinishedScan();
    // The same once the checkpoint just queued is on disk; nothing when its write failed.
    void rememberUnfinishedScanOnceSaved();
    // The folder of a source: where its access runs, else where its bookmark points; empty
    // when it cannot be resolved.
    QString folderOf(const FolderSource& source) const;
    // Where a source's folder is, reachable or not: its photos are the files below it.
    QString storedFolderOf(const FolderSource& source) const;
    // What start-up works out from the stored data before the engine takes it.
    struct StartUpInput {
        LabelSet enabledLabels;
    };
    struct StartUpChecks {
        LibraryScanData data;
        SourceTallies tallies;
        PeopleCounting::Counts people;
    };
    // Steps 3 to 6 of start-up: the sources, the last scan date and the labels.
    StartUpInput readStartUpSettings();
    // Step 2 and the work of step 7. Reads only the store and its arguments, so it runs on
    // any thread.
    static StartUpChecks loadAndCheck(PersistenceStore& store, const StartUpInput& input);
    // Takes the data and runs steps 7 and 8 with what was worked out.
    void applyStartUp(StartUpChecks checks);

    // ---- sources (SourceManagement.cpp) --------------------------------------------------

    struct BookmarkedFolder {
        QString path;
        QByteArray bookmark;
    };
    // Asks for a folder and makes its bookmark. Nothing when the user cancelled, no chooser
    // is present or no bookmark could be made (the status text then says so).
    QCoro::Task<std::optional<BookmarkedFolder>> chooseBookmarkedFolder(std::optional<QString> startingAt);
    // The source whose folder is this one, however either path is spelt, reachable or not.
    std::optional<QUuid> sourceOfFolder(const QString& folder) const;
    // ---- removing a source (SourceRemoval.cpp) -------------------------------------------

    // The file photos of a label that a source, gone from the list or renamed, leaves
    // behind: those below its folder (`folder`, empty when its bookmark names none) and
    // below no other folder of a source of the label (than `departing`), reachable or not.
    QSet<QString> photosOfDepartedSource(const QString& label, const QString& folder, const QUuid& departing) const;
    void removeSourceAndPhotos(const FolderSource& removed);
    // ---- reconnecting a source (SourceReconnection.cpp) ----------------------------------

    // True when `folder` is no other source's folder; otherwise false, once the user has
    // been told.
    QCoro::Task<bool> mayReconnectTo(const QString& folder, const FolderSource& reconnecting);

    // Gives the photos found in the folder a source was reconnected to their new identifiers,
    // and every photo of the source its new name; what changed meanwhile is left alone.
    // Returns how many were found.
    int carryPhotosOver(const ReconnectedPhotos& found, const QString& oldName, const QString& newName);
    // The source's photos stay shown under its new name.
    void carryEnabledLabel(const QString& oldName, const QString& newName);
    void stopFolderAccess(const QUuid& sourceId);

    // ---- the scan (ScanPipeline.cpp, PersonAssignment.cpp) -------------------------------

    struct ScanItem;
    struct PreparedItem;
    // Moves the files in a turn of the Trash (a quit holds the turns, so nothing moves after
    // its save) and notes those that left their place until their records go.
    struct TrashStep;
    QCoro::Task<QList<TrashStep>> trashFilesInTurn(QStringList identifiers, DeleteCheck check = {});
    // The moves themselves, in order on the Trash worker, each right after `check` lets its
    // file go, stopping after the report interval (always after at least one); the steps are
    // those of the first files.
    static QCoro::Task<QList<TrashStep>> trashFilesOffGuiThread(std::shared_ptr<DesktopIntegration> desktop,
                                                                QStringList identifiers, DeleteCheck check);

    QCoro::Task<> runScan();
    // Makes the analysis ready; why not, for the user, when it cannot be.
    QCoro::Task<std::optional<QString>> ensureEmbeddingService();
    struct FolderWalk;
    // The walk of one folder, on a worker.
    QCoro::Task<FolderWalk> newFolderItemsOffMain(QString label, QString folder, QSet<QString> scanned);
    // Gives analysed library photos stored without a size the size the listing found.
    void recordMissingLibrarySizes(const QList<PhotoAsset>& assets);
    QCoro::Task<> processItems(QList<ScanItem> items);
    void applyPreparedItem(const PreparedItem& prepared);
    void postScanCompleteNotification();
    // The one line a scan that ran to its end leaves in the log.
    void logScanFinished(qsizetype scanned, int unreadableNames);
    // Brings the people match index up to date after changes made outside the scan.
    void syncPeopleMatchIndex();
    // Brings the scan data to the program's face descriptor version at the start of a scan:
    // data of another version has every photo to analyse again (FaceUpgrade.cpp).
    void startFaceDescriptorUpgrade();
    // The faces found on a photo analysed again, in the place of its stored ones.
    void applyFacesFoundAgain(const QList<DetectedFace>& faces, const QString& photoIdentifier);
    // The text of a scan of the Photos library or of a folder, of new photos or of photos
    // analysed again.
    QString scanningStatusText(qsizetype count, const std::optional<QString>& folderName, bool again) const;

    // ---- missing files (MissingFilePruning.cpp) ------------------------------------------

    // What the scan's folder walks found, for judging the files that are missing.
    struct WalkedFolders {
        UuidSet withImages;              // sources whose walk found an image
        QSet<QString> foldersWithImages; // every walked folder with an image at any depth
        QSet<QString> mountPoints;       // those of them that are mount points now
    };
    // Looks for the file photos that are missing, once the scan's folder walks are done, and
    // judges which are gone for good; the files are checked on a worker. The library photos
    // the library's listing no longer holds join them.
    QCoro::Task<> findMissingPhotos(WalkedFolders walked, MissingLibraryPhotos library);
    // Moves the record, faces and people of the missing photo of that label whose content
    // the photo found by the listing has to that photo; whether it did.
    bool takeOverMissingPhoto(const QString& identifier, const QString& label, const QString& duplicateHash,
                              std::optional<qint64> fileSize);
    // Removes the missing photos no photo took over that are proven gone and still missing.
    void pruneMissingPhotos();
    // Gives the new identifier the old one's record, faces and people's pictures; adds the
    // changes made and the people whose photos changed (PhotoRename.cpp).
    void movePhotoRecord(const QString& oldIdentifier, const QString& newIdentifier, qint64& changes,
                         QSet<QUuid>& touched);
    // The same for many photos at once (old identifier -> new), in one pass over the faces.
    // No new identifier may be an old one of the same call.
    void movePhotoRecords(const QHash<QString, QString>& moves, qint64& changes, QSet<QUuid>& touched);

    // ---- photo operations (PhotoRename.cpp, PersonExport.cpp) ---------------------------

    void applyRename(QString oldIdentifier, QString newIdentifier);
    QCoro::Task<> runExport(PersonRecord person, QString destinationFolder, QStringList identifiers,
                            std::function<void()> completion);

    // ---- duplicates (DuplicateGrouping.cpp) ----------------------------------------------
    // Warms the similar-photos cache on the next event-loop turn, once however often asked.
    void scheduleSimilarPhotosWarmUp();

    struct DuplicateCacheEntry {
        qint64 revision = 0;
        QList<DuplicateGroup> groups;
    };
    // Groups one criterion other than similar photos on a worker (requestDuplicateGroups).
    QCoro::Task<> groupOffGuiThread(DuplicateMatchingCriteria criteria);

    // ---- observable state, in declaration order ------------------------------------------

    QString m_statusText = QStringLiteral("Not started");
    bool m_isScanning = false;
    OptionalUuid m_exportingPersonID;
    ExportProgress m_exportProgress;
    OptionalString m_exportResultMessage;
    bool m_isDeletingGroup = false;
    int m_scannedCount = 0;
    int m_totalToScan = 0;
    PersonList m_people;
    PhotoCounts m_photoCounts;
    QHash<QUuid, QStringList> m_firstPhotos; // refreshed with the people
    OptionalDate m_scanStartDate;
    OptionalDouble m_lastScanDuration;
    bool m_suppressPeopleRefresh = false;
    qint64 m_scanRevision = 0;
    Date m_lastCheckpointDate;
    qint64 m_nextPersonNumber = 1;
    FolderSourceList m_folderSources;
    OptionalBool m_photosPermissionGranted;
    OptionalDate m_lastScanDate;
    bool m_photosLibraryEnabled = true;
    std::shared_ptr<PhotoLibraryService> m_photoLibraryService;
    std::shared_ptr<FolderScanService> m_folderScanService;
    // Made by the scan when it first needs them: loading the detector at start-up would
    // delay the first screen for nothing.
    std::shared_ptr<FaceDetectionService> m_faceService;
    std::shared_ptr<FaceEmbeddingService> m_embeddingService;
    // Shared with a start-up still reading on a worker when the engine goes.
    std::shared_ptr<PersistenceStore> m_persistenceStore;
    std::unique_ptr<ScanSourceStore> m_sourceStore;
    LibraryScanData m_scanData;
    QHash<QUuid, QString> m_activeFolderAccess;
    UuidSet m_sourcesNeedingReconnect;
    // Why, for those that are on an unplugged drive; the others cannot be opened.
    QHash<QUuid, SourceConnection::Absence> m_folderAbsences;
    QStringList m_lastScanSkippedSources;
    LabelSet m_enabledSourceLabels;
    OptionalRenameEvent m_renameEvent;
    OptionalDuplicateSummary m_duplicateSummary;
    QHash<QString, DuplicateCacheEntry> m_duplicateGroupsCache;
    bool m_similarWarmUpScheduled = false;
    qint64 m_similarWarmUpRevision = -1; // the data the newest similar-photo grouping started on
    QHash<QString, qint64> m_groupingRevisions; // the other criteria's groupings under way, by raw value
    qint64 m_resetRevision = 0; // rises with every reset of all scan data
    QHash<QString, QString> m_photosFileNameCache;
    ScanEnvironment m_scanEnvironment;
    std::shared_ptr<ScanAnalyzer> m_scanAnalyzer;
    // While a scan analyses photos again for the program's face descriptor version.
    std::shared_ptr<FaceReanalysis> m_faceReanalysis;
    // The file photos the running scan found missing after its walks.
    std::unique_ptr<MissingPhotos> m_missingPhotos;
    // Photos the running scan applied since its last save, whether it queued a checkpoint,
    // and whether it has recorded itself as unfinished.
    int m_appliedSinceCheckpoint = 0;
    bool m_checkpointQueued = false;
    bool m_unfinishedScanRecorded = false;
    qint64 m_scansStarted = 0;
    // The people's embeddings as the scan matches them, current at m_peopleMatchRevision.
    std::shared_ptr<PeopleMatchIndex> m_peopleMatchIndex;
    qint64 m_peopleMatchRevision = 0;
    // Kept current by every operation that changes photos or faces, before the change hook.
    SourceTallies m_sourceTallies;
    // The people counts miss changes made while refreshes were suppressed, or the enabled
    // labels changed since: only a count of everyone puts them right.
    bool m_peopleStale = false;
    // Every refresh of the people takes a number when it starts; a result is applied only
    // when no refresh that started later has been applied.
    qint64 m_peopleRequested = 0;
    qint64 m_peopleApplied = 0;
    AsyncMutex m_deleteSlot; // waiters are served first in, first out
    // One batch of moves to the Trash at a time. A quit takes it and, once approved, keeps it
    // while the engine lives.
    AsyncMutex m_trashTurn;
    AsyncMutex::Guard m_trashTurnKeptForQuit;
    // Photos whose files went to the Trash while their records still stand in the data.
    QSet<QString> m_trashedNotRemoved;
    // Cancelled when the engine goes, and only then: the scan's workers give up at their next
    // step, so quitting mid-scan waits for no analysis, and a result they give up is never
    // applied.
    CancellationToken m_workStop;
    bool m_started = false;
    UuidSet m_reconnectingSources; // whose reconnect is between its folder choice and its end
    UuidSet m_sourcesBeingRemoved; // whose removal waits for the user's answer
    bool m_startingUp = false;

    // ---- collaborators -------------------------------------------------------------------

    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<FolderChooser> m_folderChooser;
    std::shared_ptr<Presenter> m_presenter;
    std::shared_ptr<DesktopIntegration> m_desktop;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<FolderAccess> m_folderAccess;
    QString m_volumesRoot;
    QString m_scanDataFile;
    bool m_saveRefusalReported = false;
    // The runs of failed writes the user was told of: a run is told once.
    qint64 m_toldWriteFailureRun = 0;
    qint64 m_toldSettingsFailureRun = 0;
    bool m_preparingToQuit = false;
    QuitDecision m_quitDecision;
};
