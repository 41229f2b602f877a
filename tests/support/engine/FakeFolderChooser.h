#pragma once

#include "platform/desktop/FolderChooser.h"

#include <QList>

#include <optional>

// Answers folder requests from a queue: a path, or nothing for a cancelled chooser. Records
// every request so tests can check what the user was shown.
class FakeFolderChooser final : public FolderChooser {
public:
    QList<std::optional<QString>> answers;
    QList<FolderChooserRequest> requests;

    QCoro::Task<std::optional<QString>> chooseFolder(FolderChooserRequest request) override
    {
        requests.append(request);
        if (answers.isEmpty())
            co_return std::nullopt;
        co_return answers.takeFirst();
    }
};
