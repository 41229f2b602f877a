/*
 * Builds a FitLabel and makes it ignore the mouse, so a click on the text reaches the widget
 * beneath it.
 */
#include "dashboard/DashboardText.h"

#include "ui/widgets/FitLabel.h"

FitLabel* dashboardText(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                        qreal minimumScale)
{
    auto* label = new FitLabel(text, parent);
    label->setFont(font);
    label->setTextColor(color);
    label->setMinimumScaleFactor(minimumScale);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
