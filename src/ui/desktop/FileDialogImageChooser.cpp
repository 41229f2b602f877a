/*
 * Asks for one image file with a file dialog over the window. makeDialog() limits the list to the
 * extensions the decoder names, firstAcceptedFile() runs and deletes the dialog, and the answer is
 * checked on disk before it is returned.
 */
#include "ui/desktop/FileDialogImageChooser.h"

#include "platform/decoders/ImageDecoder.h"
#include "ui/desktop/DialogOutcome.h"
#include "ui/desktop/TitleBarFit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

FileDialogImageChooser::FileDialogImageChooser(QWidget* window)
    : m_window(window)
{
}

QString FileDialogImageChooser::nameFilter()
{
    QStringList extensions(ImageDecoder::imageExtensions().cbegin(), ImageDecoder::imageExtensions().cend());
    // Sorting keeps the filter text the same whatever order the decoder gives. With jpg and png
    // the result is "Images (*.jpg *.JPG *.png *.PNG)".
    std::sort(extensions.begin(), extensions.end());
    QStringList patterns;
    for (const QString& extension : std::as_const(extensions))
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return QStringLiteral("Images (%1)").arg(patterns.join(u' '));
}

QFileDialog* FileDialogImageChooser::makeDialog(const ImageFileChooserRequest& request, QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, request.message);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter());
    // An empty prompt leaves the dialog's own label on the accept button.
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // The request's message is the dialog's title: room for all of it.
    TitleBarFit::widen(dialog);
    dialog->setDirectory(QDir::homePath());
    return dialog;
}

QCoro::Task<std::optional<QString>> FileDialogImageChooser::chooseImageFile(ImageFileChooserRequest request)
{
    auto choosing = firstAcceptedFile(makeDialog(request, m_window));
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen)
        co_return std::nullopt;
    // Cancelling and picking something that is not a file both end as no answer, so the caller
    // cannot tell them apart.
    const QFileInfo file(*chosen);
    // The dialog lets a typed name through; only an existing regular file is an answer.
    if (!file.isFile())
        co_return std::nullopt;
    co_return file.absoluteFilePath();
}
