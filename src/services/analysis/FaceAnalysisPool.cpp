#include "services/analysis/FaceAnalysisPool.h"

#include "platform/async/WorkerPools.h"

#include <QThreadPool>

QThreadPool& faceAnalysisPool()
{
    // The similar-face search scores at most three photos at once.
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("face-analysis"), 3);
    return *pool;
}
