#pragma once

#include <QAbstractButton>

// A clickable region around any content (put children in its layout). It is a button to
// accessibility and the keyboard (Space presses it), draws no chrome of its own, and emits
// clicked() like any button. The `pressed` and `hovered` states are there for painting.
class TapArea : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapArea(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void setHovered(bool hovered);
    bool m_hovered = false;
};
