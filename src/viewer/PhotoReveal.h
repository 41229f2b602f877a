#pragma once

#include <QString>

struct ScreenEnvironment;

// Shows a photo where the user keeps it: a local file selected in the file manager, a photo
// library item by opening the library's folder (only when it is an existing folder; the item
// itself cannot be selected there). Any other identifier does nothing. Failures are logged,
// never shown. The photo's file is never handed to a default application.
void revealInFinderOrPhotos(const QString& identifier, const ScreenEnvironment& environment);
