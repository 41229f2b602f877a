#pragma once

#include <QString>
#include <QStringList>

// What a scan's end says of the folder sources it could not reach: their photos were not
// looked at, and they are kept. Empty when every source was reached.
namespace UnreachableSources {

// The status's and the notification's sentence.
QString sentence(const QStringList& sourceNames);
// The short line beside the window's "completed": which sources were skipped.
QString note(const QStringList& sourceNames);

} // namespace UnreachableSources
