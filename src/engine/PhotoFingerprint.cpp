/*
 * Decodes the file at the scan's own size limit before hashing, since a copy of another size could
 * give another hash.
 */
#include "engine/PhotoFingerprint.h"

#include "platform/decoders/ImageDecoder.h"
#include "services/analysis/ImageAnalysis.h"

std::optional<QString> currentDuplicateHash(const QString& path)
{
    const std::optional<QImage> decoded =
        ImageDecoder::decodeScaled(path, QSize(analysisMaxDimension, analysisMaxDimension));
    if (!decoded)
        return std::nullopt;
    return duplicateHash(fingerprintImage(*decoded));
}
