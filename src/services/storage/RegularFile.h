#pragma once

#include <QFile>
#include <QString>

// Opens a stored file for reading only when it is a regular file. Opening a FIFO blocks
// until a writer comes, and a device or a folder is no stored file either: they are opened
// without waiting and then checked, so nothing at the path can hold the reader up.
namespace RegularFile {

// True with `file` open for reading; else false, with `error` (when given) saying why.
bool openForReading(QFile& file, const QString& path, QString* error = nullptr);

} // namespace RegularFile
