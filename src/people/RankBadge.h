#pragma once

#include <QWidget>

#include <optional>

// A card's place in the most-photos order: a crown for the first, numbered circles after
// (gray for 2, orange for 3, the accent colours from 4), nothing without a rank.
class RankBadge : public QWidget {
    Q_OBJECT
public:
    explicit RankBadge(QWidget* parent = nullptr);
    void setRank(std::optional<int> rank);
    std::optional<int> rank() const { return m_rank; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> m_rank;
};
