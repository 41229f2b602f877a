#pragma once

#include "dashboard/DashboardFigures.h"
#include "ui/widgets/TapArea.h"

class FitLabel;
class QLabel;
class SymbolLabel;

// One line of the scan-sources card: an optional check box, the source's picture on a
// tinted tile, name and detail, and a plus sign for a category without a folder yet (drawn
// faded). Shows whatever row it is given; the card decides what a tap does.
class SourceRowView : public TapArea {
    Q_OBJECT
public:
    explicit SourceRowView(QWidget* parent = nullptr);

    void showRow(const DashboardFigures::SourceRow& row);
    const DashboardFigures::SourceRow& row() const { return m_row; }
    QString shownName() const;
    QString shownDetail() const;
    // "checkmark.square.fill", "square", or empty without a check box.
    QString checkSymbol() const;
    bool showsPlus() const;
    qreal drawnOpacity() const;

private:
    DashboardFigures::SourceRow m_row;
    bool m_shown = false;
    QLabel* m_check;
    QString m_checkSymbol;
    QLabel* m_icon;
    FitLabel* m_name;
    FitLabel* m_detail;
    SymbolLabel* m_plus;
};
