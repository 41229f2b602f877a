#pragma once

#include <QAbstractButton>
#include <QMargins>

// A text button on a filled capsule (the "Reconnect" look): caption bold white text on the
// accent colour unless told otherwise, padded inside the capsule.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillButton(const QString& text, QWidget* parent = nullptr);

    void setPadding(const QMargins& padding);
    void setFill(const QColor& fill);
    void setTextColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins m_padding{10, 5, 10, 5};
    QColor m_fill;
    QColor m_textColor;
};
