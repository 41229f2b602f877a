/*
 * Fills a tap area with a single symbol, sized by its layout.
 */
#include "ui/scan/TrashButton.h"

#include "ui/theme/Palette.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>

TrashButton::TrashButton(QWidget* parent)
    : TapArea(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(new SymbolLabel(QStringLiteral("trash"), 13, Palette::danger(), this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button shows no text, so assistive tools need this name.
    setAccessibleName(QStringLiteral("Delete"));
}
