#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// Replaces a file so that a reader, a crash or a power loss sees either the old content or
// the new, never a mix: the bytes go to a temporary file in the same folder, are flushed to
// disk, the temporary file is renamed over the target, and the folder is flushed so the
// rename itself is durable. On failure the temporary file is removed and the target is
// untouched.
namespace AtomicFile {

// Temporary files are named "<target name>.tmp-XXXXXX" so leftovers of a killed process
// can be recognised and removed.
inline constexpr const char* temporarySuffix = ".tmp-";

// Returns an empty string on success, else what failed.
QString write(const QString& filePath, QByteArrayView bytes);

// The same, with the content streamed: `produce` hands its text to `append` piece by piece
// and returns an empty string, or why it could not make the content (nothing is replaced).
using Append = std::function<bool(QByteArrayView piece)>;
QString write(const QString& filePath, const std::function<QString(const Append& append)>& produce);

} // namespace AtomicFile
