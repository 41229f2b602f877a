#pragma once

class QThreadPool;

// Where the engine's blocking work runs while the GUI thread goes on: file checks and
// listings, loading the face networks, counts over the whole scan data. Jobs work on copies
// taken on the GUI thread and hand their results back to it.
namespace EngineWorkers {

QThreadPool& pool();
// Where duplicate groupings run, at low priority so they never compete with the GUI or a scan.
QThreadPool& groupingPool();

} // namespace EngineWorkers
