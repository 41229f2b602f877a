#include "ui/scan/TextLabel.h"

#include "ui/widgets/ElidedLabel.h"

#include <QLabel>

namespace {

QLabel* styled(QLabel* label, const QString& text, const QFont& font, const QColor& color)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Inside a button a label would draw in the button's text role and lose its colour.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

} // namespace

QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    return styled(new QLabel(parent), text, font, color);
}

QLabel* makeElidedTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    return styled(new ElidedLabel(parent), text, font, color);
}
