#include "platform/async/Discard.h"

QThreadPool& Discard::pool()
{
    // Never destroyed: a job may still be running while the process ends.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("discard"));
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}
