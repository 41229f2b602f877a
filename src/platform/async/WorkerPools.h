#pragma once

#include <QDeadlineTimer>
#include <QString>

class QThreadPool;

// Named pools of worker threads that live as long as the process. The application object
// waits for their jobs when it ends, as it does for Qt's global pool: a job still running
// while the process tears down its libraries (the face networks' among them) crashes it.
// Their threads run at a lower priority than the GUI thread, so the window is served first.
namespace WorkerPools {

// A new pool, registered to be waited for, its threads started below the GUI thread's priority.
QThreadPool* make(const QString& name, int maxThreadCount);

// Whether every registered pool ran out of jobs before the deadline. Their threads end with
// the wait, and any made later run at the priority of the thread that starts them: for the end
// of the process.
bool waitForAll(QDeadlineTimer deadline = QDeadlineTimer::Forever);

} // namespace WorkerPools
