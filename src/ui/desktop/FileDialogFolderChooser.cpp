/*
 * Asks for a folder with a file dialog over the window. makeDialog() sets up the dialog from the
 * request, and firstAcceptedFile() opens, awaits and deletes it.
 */
#include "ui/desktop/FileDialogFolderChooser.h"

#include "ui/desktop/DialogOutcome.h"
#include "ui/desktop/TitleBarFit.h"

#include <QDir>
#include <QFileDialog>

FileDialogFolderChooser::FileDialogFolderChooser(QWidget* window)
    : m_window(window)
{
}

QFileDialog* FileDialogFolderChooser::makeDialog(const FolderChooserRequest& request, QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, request.message);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    // Read-only mode is what takes away creating folders, and it also blocks renaming and deleting
    // in the dialog.
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // The request's message is the dialog's title: room for all of it.
    TitleBarFit::widen(dialog);
    dialog->setDirectory(request.startDirectory.isEmpty() ? QDir::homePath() : request.startDirectory);
    return dialog;
}

QCoro::Task<std::optional<QString>> FileDialogFolderChooser::chooseFolder(FolderChooserRequest request)
{
    // If the window is already gone, m_window is null and the dialog opens without a parent.
    auto choosing = firstAcceptedFile(makeDialog(request, m_window));
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen)
        co_return std::nullopt;
    // Makes the path absolute and drops a trailing slash.
    co_return QDir(*chosen).absolutePath();
}
