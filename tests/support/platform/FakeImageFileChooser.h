#pragma once

#include "platform/desktop/ImageFileChooser.h"

#include <QList>

#include <optional>

// Answers image-file requests from a queue: a path, or nothing for a cancelled chooser.
// Records every request so tests can check what the user was shown.
class FakeImageFileChooser final : public ImageFileChooser {
public:
    QList<std::optional<QString>> answers;
    QList<ImageFileChooserRequest> requests;

    QCoro::Task<std::optional<QString>> chooseImageFile(ImageFileChooserRequest request) override
    {
        requests.append(request);
        if (answers.isEmpty())
            co_return std::nullopt;
        co_return answers.takeFirst();
    }
};
