#pragma once

#include "platform/desktop/FolderChooser.h"

#include <QPointer>
#include <QWidget>

class QFileDialog;

// The folder chooser as a window-modal file dialog over one window.
class FileDialogFolderChooser : public FolderChooser {
public:
    explicit FileDialogFolderChooser(QWidget* window);

    QCoro::Task<std::optional<QString>> chooseFolder(FolderChooserRequest request) override;

    // The dialog chooseFolder() would show, unopened; the caller owns it.
    static QFileDialog* makeDialog(const FolderChooserRequest& request, QWidget* parent);

private:
    QPointer<QWidget> m_window;
};
