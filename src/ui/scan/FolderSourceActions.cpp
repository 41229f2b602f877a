/*
 * Holds folder actions that look up or await the engine, and a refresh that merges repeated
 * requests into one.
 */
#include "ui/scan/FolderSourceActions.h"

#include "engine/FullLibraryScanViewModel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

void FolderSourceActions::remove(FullLibraryScanViewModel& engine, const QUuid& id)
{
    for (const FolderSource& source : engine.folderSources()) {
        if (source.id == id) {
            engine.removeFolderSource(source);
            // Leaves at once, so a list changed by the removal is not walked any further.
            return;
        }
    }
}

QCoro::Task<> FolderSourceActions::add(FullLibraryScanViewModel& engine, QWidget* addButton)
{
    // The sheet may be closed during the wait, so the button is tracked and checked afterwards.
    QPointer<QWidget> button(addButton);
    button->setEnabled(false);
    QCoro::Task<> adding = engine.addFolderSource();
    co_await adding;
    if (button)
        button->setEnabled(true);
}

CoalescedRefresh::CoalescedRefresh(QObject* context, QObject* source, std::function<void()> refresh)
    : m_context(context)
    , m_source(source)
    , m_refresh(std::move(refresh))
{
}

void CoalescedRefresh::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, m_context, [this] {
        // Cleared before the refresh, so a change arriving during it schedules another. The lambda
        // uses `this`, so this object must live as long as the context.
        m_pending = false;
        if (m_source)
            m_refresh();
    });
}
