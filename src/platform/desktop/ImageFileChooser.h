#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

struct ImageFileChooserRequest {
    QString prompt;   // the confirm button's text
    QString message;
};

// Lets a screen ask the user for one existing image file. The application implements it with
// a window-modal file dialog; tests answer with a fake.
class ImageFileChooser {
public:
    virtual ~ImageFileChooser() = default;
    // The chosen file's absolute path, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseImageFile(ImageFileChooserRequest request) = 0;
};
