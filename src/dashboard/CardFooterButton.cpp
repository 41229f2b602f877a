/*
 * Sets a caption and a symbol side by side in the middle of the button and paints the bordered
 * panel behind them. The content is fixed at construction, while the fill follows the pressed
 * state at each paint.
 */
#include "dashboard/CardFooterButton.h"

#include "dashboard/DashboardText.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

CardFooterButton::CardFooterButton(const QString& title, const QString& symbol, SymbolSide side, QWidget* parent)
    : TapArea(parent)
{
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(6);
    auto* label = makeTextLabel(title, Fonts::caption(), Palette::textSecondary(), this);
    auto* icon = new SymbolLabel(symbol, 11, Palette::textSecondary(), this);
    row->addStretch();
    if (side == SymbolSide::leading)
        row->addWidget(icon);
    row->addWidget(label);
    if (side == SymbolSide::trailing)
        row->addWidget(icon);
    row->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CardFooterButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel keeps the 1-wide outline, which is centred on the path, inside the
    // widget: at width 100 the path runs from 0.5 to 99.5 and the stroke from 0 to 100.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Shapes::continuousRoundedRect(frame, 8);
    painter.fillPath(shape, isDown() ? Palette::placeholder() : Palette::fieldBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}
