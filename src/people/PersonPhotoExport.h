#pragma once

#include "services/records/PersonRecord.h"

#include <QCoroTask>
#include <QPointer>

class FolderChooser;
class FullLibraryScanViewModel;
class Settings;

// Starts the export of a person's photos into a new dated folder: inside the default export
// folder when one is set and still resolves, otherwise inside a folder the user picks.
// Nothing happens while another export runs, for a person without visible photos, or when
// the user cancels the chooser. The engine reports the outcome in its export message.
QCoro::Task<> exportPersonPhotos(QPointer<FullLibraryScanViewModel> engine, Settings& settings,
                                 FolderChooser& chooser, PersonRecord person);
