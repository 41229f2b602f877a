#pragma once

#include "platform/desktop/Presenter.h"

#include <QString>

struct ScreenEnvironment;

// Shows a photo where the user keeps it: a local file selected in the file manager, a photo
// library item by opening the library's folder (only when it is an existing folder; the item
// itself cannot be selected there). Any other identifier does nothing. When no file manager
// answers, an alert says so and where the photo is. The photo's file is never handed to a
// default application.
void revealInFinderOrPhotos(const QString& identifier, const ScreenEnvironment& environment);

// What the user is told when the desktop showed nothing.
namespace RevealAlerts {
AlertRequest fileNotShown(const QString& path);
AlertRequest libraryNotOpened(const QString& folder);
} // namespace RevealAlerts
