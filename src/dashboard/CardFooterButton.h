#pragma once

#include "ui/widgets/TapArea.h"

// The full-width control at the foot of a dashboard card ("Manage Sources", "View Scan
// Results"): a caption with a symbol before or after it on a bordered field-coloured panel.
class CardFooterButton : public TapArea {
    Q_OBJECT
public:
    enum class SymbolSide { leading, trailing };

    CardFooterButton(const QString& title, const QString& symbol, SymbolSide side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
