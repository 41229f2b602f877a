#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QMargins>
#include <QPixmap>

#include <optional>

// A button on a rounded pill filled with the accent gradient, white text and an optional
// leading symbol. A capsule unless given a corner radius; a plain fill can stand in for the
// gradient (a greyed "nothing to do" look, a destructive red).
class GradientPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit GradientPill(QWidget* parent = nullptr);
    explicit GradientPill(const QString& text, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setSymbolSize(qreal size);
    void setSpacing(int spacing);
    void setPadding(const QMargins& padding);
    // nullopt: a capsule.
    void setCornerRadius(std::optional<qreal> radius);
    // nullopt: the accent gradient.
    void setFill(std::optional<QColor> fill);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPainterPath shape() const;
    void renderBody(QPainter& painter) const;
    QString m_symbol;
    qreal m_symbolSize = 12;
    int m_spacing = 6;
    QMargins m_padding{14, 5, 14, 5};
    std::optional<qreal> m_cornerRadius;
    std::optional<QColor> m_fill;
    // The body at the last few sizes; emptied when its look changes.
    QList<QPixmap> m_bodies;
    bool m_bodyDown = false;
};
