#include "engine/FullLibraryScanViewModel.h"

#include "engine/SaveNotices.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "services/storage/PersistenceStore.h"

#include <QCoroFuture>
#include <QPointer>

// The user hears of everything they made that may not be kept, and a quit never drops
// changes that could not be saved without asking.

void FullLibraryScanViewModel::watchWrites()
{
    // Both handlers run on the writing thread and only post to this one. They are removed
    // before the engine goes, and a call posted before that is dropped with the engine.
    m_persistenceStore->setWriteFailureHandler([this](const PersistenceStore::WriteFailure&) {
        QMetaObject::invokeMethod(this, &FullLibraryScanViewModel::reportWriteFailure, Qt::QueuedConnection);
    });
    m_settings->setWriteFailureHandler([this](const QString&) {
        QMetaObject::invokeMethod(this, &FullLibraryScanViewModel::reportSettingsWriteFailure, Qt::QueuedConnection);
    });
}

void FullLibraryScanViewModel::stopWatchingWrites()
{
    m_persistenceStore->setWriteFailureHandler({});
    m_settings->setWriteFailureHandler({});
}

void FullLibraryScanViewModel::reportSaveRefusal()
{
    if (m_saveRefusalReported)
        return;
    const std::optional<PersistenceStore::SaveRefusal> refusal = m_persistenceStore->saveRefusal();
    if (!refusal)
        return;
    m_saveRefusalReported = true;
    setStatusText(SaveNotices::statusText(*refusal));
    presentLater(SaveNotices::alert(*refusal));
}

void FullLibraryScanViewModel::reportWriteFailure()
{
    // A quit under way asks one question that names every failure.
    if (m_preparingToQuit)
        return;
    // A write that went through since then has kept everything.
    const std::optional<PersistenceStore::WriteFailure> failure = m_persistenceStore->writeFailure();
    if (!failure || std::exchange(m_toldWriteFailureRun, failure->run) == failure->run)
        return;
    setStatusText(SaveNotices::statusText(*failure));
    presentLater(SaveNotices::alert(*failure));
}

void FullLibraryScanViewModel::reportSettingsWriteFailure()
{
    if (m_preparingToQuit)
        return;
    const std::optional<Settings::WriteFailure> failure = m_settings->writeFailure();
    if (!failure || std::exchange(m_toldSettingsFailureRun, failure->run) == failure->run)
        return;
    presentLater(SaveNotices::settingsNotSaved(*failure));
}

void FullLibraryScanViewModel::reportMovedAside()
{
    if (const std::optional<PersistenceStore::MovedAside> moved = m_persistenceStore->movedAside())
        presentLater(SaveNotices::alert(*moved));
}

void FullLibraryScanViewModel::presentLater(const AlertRequest& alert)
{
    if (!m_presenter) {
        qCWarning(Log::persistence()).noquote() << "No presenter for the alert:" << alert.title;
        return;
    }
    QMetaObject::invokeMethod(
        this, [presenter = m_presenter, alert] { presenter->present(alert); }, Qt::QueuedConnection);
}

std::optional<QString> FullLibraryScanViewModel::scanDataNotSaved() const
{
    if (const auto refusal = m_persistenceStore->saveRefusal())
        return SaveNotices::statusText(*refusal);
    if (const auto failure = m_persistenceStore->writeFailure())
        return SaveNotices::statusText(*failure);
    return std::nullopt;
}

namespace {

// Returns once the queued saves are over and the settings were written once more, whichever
// way the writes went.
QCoro::Task<> writesOver(std::shared_ptr<PersistenceStore> store, std::shared_ptr<Settings> settings)
{
    auto writing = store->writesDone();
    co_await writing;
    auto writingSettings = settings->writeInBackground();
    co_await writingSettings;
}

} // namespace

QCoro::Task<bool> FullLibraryScanViewModel::prepareToQuit()
{
    if (m_preparingToQuit)
        co_return false;
    m_preparingToQuit = true;
    QPointer<FullLibraryScanViewModel> self(this);
    // No file moves to the Trash from here on: one moved after the save below would stay
    // listed after the restart. A deletion under way waits, and goes on if the quit does not.
    AsyncMutex::Guard trashTurn;
    if (!m_trashTurnKeptForQuit) {
        auto waiting = m_trashTurn.lock();
        trashTurn = co_await waiting;
        if (!self)
            co_return true;
    }
    const QSet<QString> trashed = m_trashedNotRemoved;
    removeAssets(trashed);
    const std::shared_ptr<PersistenceStore> store = m_persistenceStore;
    co_await store->writesDone();
    if (!self)
        co_return true;
    std::optional<PersistenceStore::WriteFailure> failure = store->writeFailure();
    // Once more with the newest data, which may hold more than the write that failed, and
    // the settings, which hold the folder sources.
    const std::shared_ptr<Settings> settings = m_settings;
    if (failure)
        store->saveQueued(m_scanData);
    auto saving = writesOver(store, settings);
    co_await saving;
    if (!self)
        co_return true;
    failure = store->writeFailure();
    std::optional<Settings::WriteFailure> settingsFailure = settings->writeFailure();
    // The question says it all: an alert of the same failures coming after it would not.
    if (failure)
        m_toldWriteFailureRun = failure->run;
    if (settingsFailure)
        m_toldSettingsFailureRun = settingsFailure->run;
    bool quit = true;
    if (failure || settingsFailure) {
        auto deciding = m_quitDecision.decide(m_presenter, SaveNotices::quitQuestion(failure, settingsFailure),
                                              SaveNotices::quitAnyway);
        const QuitDecision::Outcome outcome = co_await deciding;
        if (!self)
            co_return outcome != QuitDecision::Outcome::declined;
        if (outcome == QuitDecision::Outcome::insistedWhileAsking) {
            if (failure)
                store->saveQueued(m_scanData);
            auto lastTry = writesOver(store, settings);
            co_await lastTry;
            if (!self)
                co_return true;
            failure = store->writeFailure();
            settingsFailure = settings->writeFailure();
        }
        quit = outcome != QuitDecision::Outcome::declined;
        if (m_quitDecision.insisted())
            SaveNotices::logLostAtQuit(failure, settingsFailure);
    }
    if (quit && trashTurn)
        m_trashTurnKeptForQuit = std::move(trashTurn);
    m_preparingToQuit = false;
    co_return quit;
}
