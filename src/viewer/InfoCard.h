#pragma once

#include "viewer/RoundedBox.h"

class QLabel;
class FitLabel;

// One fact of the information panel in a small card: an icon tile, a muted title and the
// value. One-line values shrink to 80 % to fit; two-line values (dates) take their height.
class InfoCard : public RoundedBox {
    Q_OBJECT
public:
    InfoCard(const QString& title, const QString& symbol, bool twoLines, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;
    QString title() const;

private:
    QLabel* m_title;
    FitLabel* m_line = nullptr;
    QLabel* m_lines = nullptr;
};

// The rounded icon tile in the accent colours, used by the cards and the panel header.
QWidget* makeIconTile(const QString& symbol, qreal symbolSize, int side, qreal cornerRadius, QWidget* parent);
// A label in `font` and `color` (both fixed for its life).
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
