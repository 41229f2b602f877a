#pragma once

#include "dashboard/DashboardCard.h"

#include <QList>

class TapArea;

// The third lower card: six tiles, three to a row, that jump to the other screens.
class QuickActionsCard : public DashboardCard {
    Q_OBJECT
public:
    enum class Action { findSimilarFace, browsePeople, duplicatePhotos, similarImages, namePeople, browseLibrary };

    explicit QuickActionsCard(QWidget* parent = nullptr);

    // The tiles in grid order.
    const QList<TapArea*>& tiles() const { return m_tiles; }

signals:
    void actionTapped(QuickActionsCard::Action action);

private:
    QList<TapArea*> m_tiles;
};
