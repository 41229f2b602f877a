#pragma once

#include "platform/desktop/ImageFileChooser.h"

#include <QPointer>
#include <QWidget>

class QFileDialog;

// The image-file chooser as a window-modal file dialog over one window, for one existing
// file of any kind the decoders read.
class FileDialogImageChooser : public ImageFileChooser {
public:
    explicit FileDialogImageChooser(QWidget* window);

    QCoro::Task<std::optional<QString>> chooseImageFile(ImageFileChooserRequest request) override;

    // The dialog chooseImageFile() would show, unopened; the caller owns it.
    static QFileDialog* makeDialog(const ImageFileChooserRequest& request, QWidget* parent);
    // Every decodable extension in lower and upper case, since Linux names are case-sensitive.
    static QString nameFilter();

private:
    QPointer<QWidget> m_window;
};
