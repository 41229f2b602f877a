#pragma once

#include "ui/widgets/TapArea.h"

// "Add Folder..." of the scan-source selection sheet: a "plus" and the title in the accent
// colour on a soft accent tile with a faint accent outline. A tap area, so it is never the
// sheet's default button.
class AddFolderButton : public TapArea {
    Q_OBJECT
public:
    explicit AddFolderButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
