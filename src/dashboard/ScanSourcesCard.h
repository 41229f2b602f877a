#pragma once

#include "dashboard/DashboardCard.h"
#include "dashboard/DashboardFigures.h"

#include <QList>

class CardFooterButton;
class SourceRowView;

// The first lower card of the dashboard: the photo library and the three suggested folder
// categories, tappable in place, and "Manage Sources" at the foot.
class ScanSourcesCard : public DashboardCard {
    Q_OBJECT
public:
    explicit ScanSourcesCard(QWidget* parent = nullptr);

    void showRows(const QList<DashboardFigures::SourceRow>& rows);
    const QList<SourceRowView*>& rows() const { return m_rows; }
    CardFooterButton* manageSourcesButton() const { return m_manage; }

signals:
    // The row as it was drawn when tapped.
    void rowTapped(const DashboardFigures::SourceRow& row);
    void manageSourcesRequested();

private:
    QList<SourceRowView*> m_rows;
    CardFooterButton* m_manage;
};
