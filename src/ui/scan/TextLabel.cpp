#include "ui/scan/TextLabel.h"

#include <QLabel>

QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Inside a button a label would draw in the button's text role and lose its colour.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}
