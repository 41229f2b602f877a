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
    m_settings->setWriteFailureHandler([this](const QString& filePath) {
        QMetaObject::invokeMethod(
            this, [this, filePath] { reportSettingsWriteFailure(filePath); }, Qt::QueuedConnection);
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
    // A write that went through since then has kept everything.
    const std::optional<PersistenceStore::WriteFailure> failure = m_persistenceStore->writeFailure();
    if (m_writeFailureReported || !failure)
        return;
    m_writeFailureReported = true;
    setStatusText(SaveNotices::statusText(*failure));
    presentLater(SaveNotices::alert(*failure));
}

void FullLibraryScanViewModel::reportSettingsWriteFailure(const QString& filePath)
{
    if (m_settingsFailureReported)
        return;
    m_settingsFailureReported = true;
    presentLater(SaveNotices::settingsNotSaved(filePath));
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

QCoro::Task<bool> FullLibraryScanViewModel::prepareToQuit()
{
    if (m_preparingToQuit)
        co_return false;
    m_preparingToQuit = true;
    QPointer<FullLibraryScanViewModel> self(this);
    const std::shared_ptr<PersistenceStore> store = m_persistenceStore;
    co_await store->writesDone();
    if (!self)
        co_return true;
    std::optional<PersistenceStore::WriteFailure> failure = store->writeFailure();
    if (failure) {
        // The newest data, which may hold more than the write that failed.
        store->saveQueued(m_scanData);
        co_await store->writesDone();
        if (!self)
            co_return true;
        failure = store->writeFailure();
    }
    bool quit = true;
    if (failure && m_presenter) {
        const std::shared_ptr<Presenter> presenter = m_presenter;
        quit = co_await presenter->present(SaveNotices::quitQuestion(*failure)) == SaveNotices::quitAnyway;
        if (!self)
            co_return quit;
    }
    m_preparingToQuit = false;
    co_return quit;
}
