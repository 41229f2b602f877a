#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A plain-text label in one font and colour, the way the scan sheets and overlay write.
QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
// The same for one line of text of any length, such as a person's name: cut with an
// ellipsis to the label's width, laying out only what can show (an ElidedLabel).
QLabel* makeElidedTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
