#pragma once

#include <QString>
#include <QStringList>

// What a scan's end says of the folder sources it could not reach: their photos were not
// looked at, and they are kept. Empty when every source was reached.
namespace UnreachableSources {

QString sentence(const QStringList& sourceNames);

} // namespace UnreachableSources
