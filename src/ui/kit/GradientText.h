#pragma once

#include <QString>
#include <QWidget>

// One line of text whose glyphs are filled with the accent gradient (no background shape),
// running across the text's own width.
class GradientText : public QWidget {
    Q_OBJECT
public:
    explicit GradientText(QWidget* parent = nullptr);
    explicit GradientText(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // setFont() is QWidget's; the size follows the font.

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
};
