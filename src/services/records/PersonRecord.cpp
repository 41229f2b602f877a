#include "services/records/PersonRecord.h"

#include <algorithm>
#include <limits>

void PersonRecord::addEmbedding(std::span<const float> embedding)
{
    if (embedding.size() != representativeEmbedding.size())
        return;
    // A damaged file may carry a negative count; a mean over no faces is just the new one.
    const qint64 count = std::max<qint64>(faceCount, 0);
    if (count == std::numeric_limits<qint64>::max())
        return;
    const float oldWeight = static_cast<float>(count);
    const float newWeight = static_cast<float>(count + 1);
    for (std::size_t i = 0; i < embedding.size(); ++i)
        representativeEmbedding[i] = (representativeEmbedding[i] * oldWeight + embedding[i]) / newWeight;
    faceCount = count + 1;
}
