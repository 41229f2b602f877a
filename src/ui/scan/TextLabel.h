#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A plain-text label in one font and colour, the way the scan sheets and overlay write.
QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
