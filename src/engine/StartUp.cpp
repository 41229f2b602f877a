#include "engine/FullLibraryScanViewModel.h"

#include "engine/EngineWorkers.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "platform/settings/StoredSettings.h"
#include "services/records/PhotoIdentifier.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

// Start-up in its steps: 2 reads the data, 3 to 6 read the sources and settings, 7
// counts the people, 8 reopens the folders, 9 and 10 prune. The expensive parts of 2, 7, 9
// and 10 need only the data and the labels, so they are worked out in one go, on a worker
// when the window starts the engine, and applied afterwards in the steps' order.

FullLibraryScanViewModel::StartUpInput FullLibraryScanViewModel::readStartUpSettings()
{
    // 3. to 5.
    m_folderSources = m_sourceStore->load();
    m_lastScanDate = m_persistenceStore->lastScanDate();
    m_photosLibraryEnabled = StoredSettings::photosLibraryEnabled(*m_settings);
    // 6. An empty stored array is a value: it hides every photo until the next scan.
    if (const auto stored = m_settings->stringListValue(SettingsKeys::enabledSourceLabels))
        m_enabledSourceLabels = LabelSet(stored->cbegin(), stored->cend());
    else
        m_enabledSourceLabels = defaultEnabledSourceLabels();
    // A scan cut short saved what it had analysed at its checkpoints: show that as the scan
    // would have at its end, and let the next scan carry on with the rest.
    if (const auto unfinished = m_settings->stringListValue(SettingsKeys::unfinishedScanSourceLabels))
        storeEnabledSourceLabels(LabelSet(unfinished->cbegin(), unfinished->cend()));

    StartUpInput input{m_enabledSourceLabels, {}, volumesRoot()};
    for (const FolderSource& source : std::as_const(m_folderSources))
        input.knownLabels.insert(source.name);
    input.knownLabels.insert(PhotoIdentifier::photosLibrarySourceLabel.toString());
    return input;
}

FullLibraryScanViewModel::StartUpChecks FullLibraryScanViewModel::loadAndCheck(PersistenceStore& store,
                                                                             const StartUpInput& input)
{
    StartUpChecks checks;
    // 2. Loading is not a change.
    checks.data = store.loadOnQueue();
    checks.tallies = SourceTallies(checks.data);
    checks.people = PeopleCounting::countAll(checks.data, input.enabledLabels);
    checks.missing = missingLocalFiles(checks.data.assetInfo, input.volumesRoot);
    for (auto it = checks.data.assetInfo.cbegin(); it != checks.data.assetInfo.cend(); ++it) {
        if (!input.knownLabels.contains(it->sourceLabel))
            checks.orphaned.insert(it.key());
    }
    return checks;
}

void FullLibraryScanViewModel::applyStartUp(StartUpChecks checks)
{
    m_scanData = std::move(checks.data);
    m_sourceTallies = std::move(checks.tallies);
    // 7. The people as refreshPeople counts them.
    m_peopleApplied = ++m_peopleRequested;
    m_peopleStale = false;
    applyPeople(std::move(checks.people));
    // 8. to 10.
    restoreFolderAccess();
    removeMissingLocalFiles(checks.missing);
    // Those pruned as missing are gone already.
    checks.orphaned.removeIf([this](const QString& identifier) { return !m_scanData.assetInfo.contains(identifier); });
    removeAssets(checks.orphaned);
    m_started = true;
}

QCoro::Task<> FullLibraryScanViewModel::startUp()
{
    if (m_started || m_startingUp)
        co_return;
    m_startingUp = true;
    QPointer<FullLibraryScanViewModel> self(this);
    const StartUpInput input = readStartUpSettings();
    // The store, and the settings it reads, stay alive with the job if the engine goes first.
    QFuture<StartUpChecks> loading =
        QtConcurrent::run(&EngineWorkers::pool(), [store = m_persistenceStore, settings = m_settings, input] {
            Q_UNUSED(settings);
            return loadAndCheck(*store, input);
        });
    StartUpChecks checks = co_await loading;
    if (!self)
        co_return;
    applyStartUp(std::move(checks));
}
