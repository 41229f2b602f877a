#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

struct FolderChooserRequest {
    QString prompt;           // the confirm button's text
    QString message;
    QString startDirectory;   // empty: the chooser's own choice
    bool canCreateFolders = false;
};

// Lets code below the UI ask the user for a folder. The application implements it with a
// window-modal file dialog; tests answer with a fake.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // The chosen folder's absolute path, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(FolderChooserRequest request) = 0;
};
