#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A plain container drawn as a filled rounded rectangle with continuous corners, optionally
// outlined by a 1-point stroke. Children go in its layout.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(qreal cornerRadius, QColor fill, std::optional<QColor> border = std::nullopt, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    std::optional<QColor> m_border;
};
