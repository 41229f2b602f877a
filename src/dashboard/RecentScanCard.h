#pragma once

#include "dashboard/DashboardCard.h"

#include <QList>

class CardFooterButton;
class FitLabel;
class PillButton;
class QLabel;
class ScanRing;
struct DashboardFigures;

// The second lower card: when the last scan ended and whether one runs, which sources it
// skipped, the progress ring, four figures, and "View Scan Results".
class RecentScanCard : public DashboardCard {
    Q_OBJECT
public:
    explicit RecentScanCard(QWidget* parent = nullptr);

    void showFigures(const DashboardFigures& figures);

    // Empty while no pill is shown.
    QString statusText() const;
    QString dateLine() const;
    // Empty while no source was skipped.
    QString skippedNote() const;
    ScanRing* ring() const { return m_ring; }
    QStringList figureValues() const;
    CardFooterButton* viewResultsButton() const { return m_viewResults; }

signals:
    void viewResultsRequested();

private:
    PillButton* m_status;
    FitLabel* m_date;
    QLabel* m_skipped;
    ScanRing* m_ring;
    QList<FitLabel*> m_values;
    CardFooterButton* m_viewResults;
};
