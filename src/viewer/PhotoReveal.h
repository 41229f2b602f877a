#pragma once

#include "platform/desktop/Presenter.h"

#include <QString>

struct ScreenEnvironment;

// Shows a photo where the user keeps it: a local file selected in the file manager, a photo
// library item by opening the library's folder (only when it is an existing folder; the item
// itself cannot be selected there). Any other identifier does nothing. When no file manager
// answers, an alert says so and where the photo is; a photo on a drive that is not connected
// is not looked for, and the alert says that instead. The photo's file is never handed to a
// default application.
void revealInFinderOrPhotos(const QString& identifier, const ScreenEnvironment& environment);

// What the user is told when the desktop showed nothing.
namespace RevealAlerts {
AlertRequest fileNotShown(const QString& path);
AlertRequest libraryNotOpened(const QString& folder);
// The photo is on a source or drive that is not connected: nothing is asked of the desktop.
AlertRequest driveNotConnected(const QString& path, const QString& drive);
} // namespace RevealAlerts
