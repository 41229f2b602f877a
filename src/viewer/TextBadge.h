#pragma once

#include <QColor>
#include <QWidget>

// A short bold caption on a capsule (the type and size badges of the information panel).
class TextBadge : public QWidget {
    Q_OBJECT
public:
    TextBadge(QColor fill, QColor textColor, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_fill;
    QColor m_textColor;
};
