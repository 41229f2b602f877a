#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class FitLabel;
class QWidget;

// One line of dashboard text in a font and colour that shrinks to `minimumScale` of its size
// before it is cut, as every figure and caption of the dashboard does.
FitLabel* dashboardText(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                        qreal minimumScale = 1.0);

