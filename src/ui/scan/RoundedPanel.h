#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A plain container drawn as a filled rounded rectangle, with a 1-pixel border when given one.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(qreal radius, const QColor& fill, std::optional<QColor> border, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    std::optional<QColor> m_border;
};
