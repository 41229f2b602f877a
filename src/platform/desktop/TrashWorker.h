#pragma once

class QThreadPool;

// The one thread every move to the Trash runs on, in the order asked: a slow drive never holds
// the GUI thread, and two moves never race for one name in the Trash.
namespace TrashWorker {

QThreadPool& pool();

} // namespace TrashWorker
