#pragma once

#include <QDialog>

// A sheet: a window-modal dialog over its parent window, on the window background colour.
// Show it with open() (never exec(), which would spin a nested event loop); it deletes
// itself when closed, so callers listen to finished() and keep no pointer afterwards.
class SheetDialog : public QDialog {
    Q_OBJECT
public:
    explicit SheetDialog(QWidget* parent);
};
