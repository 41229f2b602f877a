#pragma once

#include <QDeadlineTimer>
#include <QString>

class QThreadPool;

// Named pools of worker threads that live as long as the process. The application object
// waits for their jobs when it ends, as it does for Qt's global pool: a job still running
// while the process tears down its libraries (the face networks' among them) crashes it.
namespace WorkerPools {

// A new pool, registered to be waited for.
QThreadPool* make(const QString& name, int maxThreadCount);

// Whether every registered pool ran out of jobs before the deadline.
bool waitForAll(QDeadlineTimer deadline = QDeadlineTimer::Forever);

} // namespace WorkerPools
