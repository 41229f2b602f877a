#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

// An indeterminate progress spinner: twelve spokes fading round a circle. Its timer runs
// only while the spinner is shown, so hidden spinners cost nothing.
class Spinner : public QWidget {
    Q_OBJECT
public:
    enum class Size { small, regular, large };

    explicit Spinner(Spinner::Size size, QWidget* parent = nullptr);

    void setColor(QColor color);
    QColor color() const { return m_color; }
    bool isAnimating() const { return m_timer.isActive(); }

    // The side of the square the spinner occupies for `size`.
    static int side(Spinner::Size size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    static constexpr int spokeCount = 12;
    Size m_size;
    QColor m_color;
    QBasicTimer m_timer;
    int m_leadingSpoke = 0;
};
