#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>

class FullLibraryScanViewModel;
class QWidget;

// What both source sheets do with folders, through the engine.
namespace FolderSourceActions {

// Removes the source with this id as the engine lists it now (the engine asks first when
// named people would go); a row older than the list may name a source that is already gone,
// which then changes nothing.
void remove(FullLibraryScanViewModel& engine, const QUuid& id);

// Lets the user choose a folder to add. `addButton` is disabled while the chooser is up, so
// only one is ever open; the engine adds the chosen folder even when the sheet has closed.
QCoro::Task<> add(FullLibraryScanViewModel& engine, QWidget* addButton);

} // namespace FolderSourceActions

// Runs `refresh` once on the next event-loop turn however often it is scheduled before then:
// engine changes come in bursts, and a refresh may replace the widget being clicked.
// `source` is what the refresh reads (the engine): when it is gone by then, nothing runs.
class CoalescedRefresh {
public:
    CoalescedRefresh(QObject* context, QObject* source, std::function<void()> refresh);
    void schedule();

private:
    QObject* m_context;
    QPointer<QObject> m_source;
    std::function<void()> m_refresh;
    bool m_pending = false;
};
