#pragma once

#include "platform/desktop/Presenter.h"
#include "platform/settings/Settings.h"
#include "services/storage/PersistenceStore.h"

#include <QString>

// What the user is told when something they made may not be kept: the scan-data store
// refuses to save over a file it could not use, a write of the scan data or the settings
// fails, or start-up moved an unreadable data file aside. Each texts the file and the reason.
namespace SaveNotices {

// The engine's status line and the alert "Scan Data Not Saved" for a refused save.
QString statusText(const PersistenceStore::SaveRefusal& refusal);
AlertRequest alert(const PersistenceStore::SaveRefusal& refusal);

// The same for a write that failed; the store tries again with the next change and at quit.
QString statusText(const PersistenceStore::WriteFailure& failure);
AlertRequest alert(const PersistenceStore::WriteFailure& failure);

// Asked at quit when the last write of the scan data or of the settings file (at least one
// of them) still fails: button 0 quits and drops the changes, button 1 (the default) stays.
AlertRequest quitQuestion(const std::optional<PersistenceStore::WriteFailure>& data,
                          const std::optional<Settings::WriteFailure>& settings);
inline constexpr int quitAnyway = 0;
// A quit nobody could decline went on with these writes failing: the log keeps what was lost.
void logLostAtQuit(const std::optional<PersistenceStore::WriteFailure>& data,
                   const std::optional<Settings::WriteFailure>& settings);

// Start-up found data it could not decode and moved it aside.
AlertRequest alert(const PersistenceStore::MovedAside& moved);

// The settings file could not be written.
AlertRequest settingsNotSaved(const Settings::WriteFailure& failure);

} // namespace SaveNotices
