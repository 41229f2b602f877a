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
// counts the people, 8 reopens the folders. The expensive parts of 2 and 7 need only the
// data and the labels, so they are worked out in one go, on a worker when the window starts
// the engine, and applied afterwards in the steps' order.
//
// Start-up removes nothing. A settings file that is gone or damaged reads as no sources at
// all, and an unplugged drive leaves an empty folder behind: neither proves a photo gone.
// Photos of a label no source carries are kept out of sight until a source of that name is
// back; missing files are pruned by a scan, once its walk has looked for them.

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
    // would have at its end, and let the next scan carry on with the rest. What was shown
    // before stays shown.
    if (const auto unfinished = m_settings->stringListValue(SettingsKeys::unfinishedScanSourceLabels))
        storeEnabledSourceLabels(m_enabledSourceLabels + LabelSet(unfinished->cbegin(), unfinished->cend()));
    // Only sources there are show photos; the stored labels are left for when one is back.
    LabelSet known{PhotoIdentifier::photosLibrarySourceLabel.toString()};
    for (const FolderSource& source : std::as_const(m_folderSources))
        known.insert(source.name);
    m_enabledSourceLabels.intersect(known);

    return StartUpInput{m_enabledSourceLabels};
}

FullLibraryScanViewModel::StartUpChecks FullLibraryScanViewModel::loadAndCheck(PersistenceStore& store,
                                                                             const StartUpInput& input)
{
    StartUpChecks checks;
    // 2. Loading is not a change.
    checks.data = store.loadOnQueue();
    checks.tallies = SourceTallies(checks.data);
    checks.people = PeopleCounting::countAll(checks.data, input.enabledLabels);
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
    // 8.
    restoreFolderAccess();
    m_started = true;
    reportMovedAside();
    // Nothing of this run can be kept: the user learns it before making anything.
    reportSaveRefusal();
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
