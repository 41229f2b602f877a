#pragma once

#include <QLabel>

// A one-line plain-text label for text of any length (people's names): text() is the whole
// text, and what is drawn is its start cut with an ellipsis to the label's width. Only what
// can show is ever laid out, so a stored name of millions of characters costs what a short
// one does; a plain QLabel would shape all of it on the GUI thread, for minutes.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // What is drawn at the label's current width.
    QString shownText() const;
    // The start of `text` as drawn within `width` pixels in `font`: whole when it fits,
    // otherwise cut at a character boundary and ended with an ellipsis. Line breaks and tabs
    // show as spaces.
    static QString elided(const QString& text, const QFont& font, qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
