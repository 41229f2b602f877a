#pragma once

#include <QWidget>

class QVBoxLayout;

// The chrome of the dashboard's lower cards: the card look and a column (spacing 10) padded
// by `padding` on every side; each card ends its column with a stretch so content stays on top.
class DashboardCard : public QWidget {
    Q_OBJECT
public:
    explicit DashboardCard(QWidget* parent = nullptr, int padding = 12);

    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column;
};
