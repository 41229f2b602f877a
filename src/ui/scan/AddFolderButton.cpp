/*
 * Draws a tile behind a row of two child widgets, the plus symbol and the title. The base class
 * supplies the pressed state; the painting here covers only the tile and its outline.
 */
#include "ui/scan/AddFolderButton.h"

#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

AddFolderButton::AddFolderButton(QWidget* parent)
    : TapArea(parent)
{
    const QString title = QStringLiteral("Add Folder...");
    // The title is text of a child label, so the button has to be given its name separately.
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(5);
    row->addWidget(new SymbolLabel(QStringLiteral("plus"), 11, Palette::accent(), this));
    QLabel* label = makeTextLabel(title, Fonts::system(12, QFont::DemiBold), Palette::accent(), this);
    // Lets a press on the title land on the button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
}

void AddFolderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dims the tile alone, as the children paint themselves.
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QPainterPath shape = Shapes::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    painter.fillPath(shape, isDown() ? Palette::accentSofter().darker(104) : Palette::accentSoft());
    painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.3), 1));
    painter.drawPath(shape);
}
