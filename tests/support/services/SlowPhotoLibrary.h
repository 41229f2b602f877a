#pragma once

#include "services/FakePhotoLibrary.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>

// A library whose copies wait until the test lets them finish: `pending` is the copy that
// waits, set when it starts.
class SlowPhotoLibrary final : public FakePhotoLibrary {
public:
    QCoro::Task<bool> writeResource(PhotoAssetResource resource, QString destinationPath) override
    {
        pending = std::make_shared<QPromise<void>>();
        pending->start();
        QFuture<void> released = pending->future();
        co_await released;
        auto writing = FakePhotoLibrary::writeResource(resource, destinationPath);
        co_return co_await writing;
    }

    std::shared_ptr<QPromise<void>> pending;
};
