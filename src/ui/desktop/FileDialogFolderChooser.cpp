#include "ui/desktop/FileDialogFolderChooser.h"

#include <QCoroSignal>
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
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setDirectory(request.startDirectory.isEmpty() ? QDir::homePath() : request.startDirectory);
    return dialog;
}

QCoro::Task<std::optional<QString>> FileDialogFolderChooser::chooseFolder(FolderChooserRequest request)
{
    QFileDialog* dialog = makeDialog(request, m_window);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int code = co_await qCoro(dialog, &QFileDialog::finished);
    if (!guard)
        co_return std::nullopt;
    guard->deleteLater();
    const QStringList chosen = guard->selectedFiles();
    if (code != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return QDir(chosen.constFirst()).absolutePath();
}
