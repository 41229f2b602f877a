#pragma once

#include <QFont>
#include <QWidget>

// One line of text that, when it does not fit its width, first shrinks its font down to
// `minimumScaleFactor` of the size and only then cuts the end with an ellipsis.
class FitLabel : public QWidget {
    Q_OBJECT
public:
    explicit FitLabel(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setMinimumScaleFactor(qreal factor);
    void setTextColor(const QColor& color);

    struct Fit {
        QFont font;
        QString text;   // possibly elided
    };
    // What is drawn for `text` in `font` within `width` pixels.
    static Fit fit(const QString& text, const QFont& font, qreal width, qreal minimumScaleFactor);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    qreal m_minimumScale = 1.0;
    QColor m_color;
};
