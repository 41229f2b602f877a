#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QPlainTextEdit;

// Selectable text over several lines that breaks long words (file names, paths) anywhere
// and, when it needs more than the maximum number of lines, drops characters from the
// middle behind an ellipsis so both ends stay readable.
class ElidedTextBlock : public QWidget {
    Q_OBJECT
public:
    explicit ElidedTextBlock(QWidget* parent = nullptr);
    explicit ElidedTextBlock(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // 0 or less: no limit.
    void setMaximumLines(int lines);
    void setColor(const QColor& color);
    // setFont() is QWidget's; the block relays itself out when it changes.

    // The text `text` shows as within `width` pixels and at most `maximumLines` lines,
    // with the number of lines and their height.
    struct Fit {
        QString text;
        int lineCount = 0;
        qreal height = 0;
    };
    static Fit fit(const QString& text, const QFont& font, qreal width, int maximumLines);

    // What is on screen now.
    QString shownText() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal layoutWidth(int width) const;
    // Layouts ask about the same width many times in one pass, and laying the text out is
    // what costs: the answers are kept until the text, its font or its line limit change.
    const Fit& fittedAt(qreal width) const;
    void forgetFits();
    void refresh();

    QString m_text;
    QString m_shown;
    int m_maximumLines = 0;
    QPlainTextEdit* m_view;
    mutable QList<std::pair<qreal, Fit>> m_fits; // a few widths, the latest last
    mutable std::optional<QSize> m_sizeHint;
};
