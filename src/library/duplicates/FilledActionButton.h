#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

// A text button on a solid rounded rectangle, with an optional symbol before the title, as
// wide as its layout lets it be: the side panel's remove button and the preview's actions.
class FilledActionButton : public QAbstractButton {
    Q_OBJECT
public:
    FilledActionButton(const QString& symbol, const QColor& content, const QColor& fill, qreal radius,
                       QWidget* parent = nullptr);
    void setFill(const QColor& fill);
    void setPadding(const QMargins& padding);
    // A title too long for the button first shrinks down to this share of its size, then is
    // cut with an ellipsis.
    void setMinimumScaleFactor(qreal factor);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_content;
    QColor m_fill;
    qreal m_radius;
    QMargins m_padding{6, 7, 6, 7};
    qreal m_minimumScale = 1.0;
};
