#pragma once

#include "people/PeopleListing.h"
#include "people/PeopleOptions.h"

#include <QWidget>

class TapArea;
class QLabel;

// The "All People", "Named" and "Unnamed" chips with their counts over a thin line; the
// selected chip is underlined in the accent gradient.
class PeopleFilterChips : public QWidget {
    Q_OBJECT
public:
    explicit PeopleFilterChips(QWidget* parent = nullptr);

    void show(const PeopleChipCounts& counts, PeopleFilterOption selected);
    TapArea* chip(PeopleFilterOption option) const;
    QString countText(PeopleFilterOption option) const;

signals:
    void filterChosen(PeopleFilterOption option);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Chip {
        PeopleFilterOption option;
        TapArea* tap;
        QLabel* title;
        QLabel* count;
    };
    QList<Chip> m_chips;
    PeopleFilterOption m_selected = PeopleFilterOption::all;
};
