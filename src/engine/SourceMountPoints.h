#pragma once

#include <QSet>
#include <QString>

class Settings;

// Where the walks found drives mounted inside folder sources (or a source's own folder on
// one), remembered in the settings from one run to the next: once such a drive is unplugged
// its folder looks like any other, and only this memory tells that the photos below it are
// out of reach rather than gone.
namespace SourceMountPoints {

QSet<QString> load(const Settings& settings);
// Writes only when the folders differ from what is stored.
void store(Settings& settings, const QSet<QString>& folders);

} // namespace SourceMountPoints
