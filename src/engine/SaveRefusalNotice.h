#pragma once

#include "platform/desktop/Presenter.h"
#include "services/storage/PersistenceStore.h"

#include <QString>

// What the user is told, once per run, when the scan-data store keeps a file it could not use
// and refuses to save over it: the session's results are not kept, and why.
namespace SaveRefusalNotice {

// The engine's status line.
QString statusText(const PersistenceStore::SaveRefusal& refusal);
// The alert: "Scan Data Not Saved", with the file's path and the system's reason.
AlertRequest alert(const PersistenceStore::SaveRefusal& refusal);

} // namespace SaveRefusalNotice
