#pragma once

#include "ui/widgets/TapArea.h"

// The "trash" symbol in the danger colour, 13 pixels, with 6 pixels of padding that also
// take the click. A tap area, never a default button, so Return can never delete.
class TrashButton : public TapArea {
    Q_OBJECT
public:
    explicit TrashButton(QWidget* parent = nullptr);
};
