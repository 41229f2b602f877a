#pragma once

#include <QColor>
#include <QWidget>

// An on/off switch that shows the state its owner gives it. A click or Space asks for the
// other state through toggleRequested(); the switch changes only when the owner calls
// setOn(), so an owner that refuses (or must first ask the user) keeps it as it was.
class SwitchToggle : public QWidget {
    Q_OBJECT
public:
    explicit SwitchToggle(QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // The track colour while on.
    void setTint(const QColor& tint);

    QSize sizeHint() const override;

signals:
    void toggleRequested(bool wanted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_on = false;
    bool m_pressed = false;
    QColor m_tint;
};
