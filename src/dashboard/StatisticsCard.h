#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class FitLabel;
struct DashboardFigures;

// The dashboard's row of five figures (photos, faces, people, duplicate groups, recoverable
// space), each a tinted round badge with a title, the figure and a small line under it.
class StatisticsCard : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsCard(QWidget* parent = nullptr);

    void showFigures(const DashboardFigures& figures);

    // The five figures and their lines under them, in display order, as drawn.
    QStringList values() const;
    QStringList subtitles() const;

private:
    struct Item {
        FitLabel* value;
        FitLabel* subtitle;
    };
    Item addItem(const QString& symbol, const QColor& tint, const QString& title, const QString& subtitle);

    QList<Item> m_items;
};
