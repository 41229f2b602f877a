#pragma once

#include "dashboard/DashboardCard.h"

#include <QList>

class CardFooterButton;
class FitLabel;
class PillButton;
class ScanRing;
struct DashboardFigures;

// The second lower card: when the last scan ended and whether one runs, the progress ring,
// four figures, and "View Scan Results".
class RecentScanCard : public DashboardCard {
    Q_OBJECT
public:
    explicit RecentScanCard(QWidget* parent = nullptr);

    void showFigures(const DashboardFigures& figures);

    // Empty while no pill is shown.
    QString statusText() const;
    QString dateLine() const;
    ScanRing* ring() const { return m_ring; }
    QStringList figureValues() const;
    CardFooterButton* viewResultsButton() const { return m_viewResults; }

signals:
    void viewResultsRequested();

private:
    PillButton* m_status;
    FitLabel* m_date;
    ScanRing* m_ring;
    QList<FitLabel*> m_values;
    CardFooterButton* m_viewResults;
};
