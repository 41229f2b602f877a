#pragma once

#include <QAbstractButton>
#include <QColor>

// A header action of the similar-face screen: white symbol and title on a rounded fill,
// either a plain colour or the accent gradient. Not a push button: no focus frame, no
// default-button behaviour.
class HeaderActionButton : public QAbstractButton {
    Q_OBJECT
public:
    HeaderActionButton(const QString& symbol, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    void setGradientFill();
    bool hasGradientFill() const { return m_gradient; }
    QColor fill() const { return m_fill; }
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_fill;
    bool m_gradient = false;
    qreal m_opacity = 1;
};
