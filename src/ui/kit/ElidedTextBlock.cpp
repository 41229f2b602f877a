#include "ui/kit/ElidedTextBlock.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr QChar ellipsis(0x2026);
// The text view wraps at its full width; laying out a little narrower here means it never
// needs a line more than was measured.
constexpr qreal widthSlack = 3;

struct Measure {
    int lines = 0;
    qreal height = 0;
};

Measure measure(const QString& text, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Measure result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++result.lines;
        result.height += line.height();
    }
    layout.endLayout();
    return result;
}

// Positions between user-perceived characters, so an emoji or an accent is never split.
QList<qsizetype> graphemeBoundaries(const QString& text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype position = 0; position >= 0; position = finder.toNextBoundary())
        boundaries.append(position);
    return boundaries;
}

QString joined(const QString& text, const QList<qsizetype>& boundaries, int kept)
{
    const int count = int(boundaries.size()) - 1;
    const int head = (kept + 1) / 2;
    const int tail = kept / 2;
    return text.left(boundaries[head]) + ellipsis + text.mid(boundaries[count - tail]);
}

// Line breaks in the text become line separators, so one layout covers all of it.
QString singleParagraph(QString text)
{
    return text.replace(u'\n', QChar::LineSeparator);
}

} // namespace

ElidedTextBlock::Fit ElidedTextBlock::fit(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    const QString whole = singleParagraph(text);
    const Measure full = measure(whole, font, width);
    if (maximumLines <= 0 || full.lines <= maximumLines || width <= 0)
        return {whole, full.lines, full.height};

    const QList<qsizetype> boundaries = graphemeBoundaries(whole);
    const int count = int(boundaries.size()) - 1;
    // The most characters that still fit: fewer kept never takes more lines.
    int low = 0;
    int high = count - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (measure(joined(whole, boundaries, middle), font, width).lines <= maximumLines)
            low = middle;
        else
            high = middle - 1;
    }
    const QString shown = joined(whole, boundaries, low);
    const Measure fitted = measure(shown, font, width);
    return {shown, fitted.lines, fitted.height};
}

ElidedTextBlock::ElidedTextBlock(QWidget* parent)
    : ElidedTextBlock(QString(), parent)
{
}

ElidedTextBlock::ElidedTextBlock(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_view(new QPlainTextEdit(this))
{
    m_view->setReadOnly(true);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->document()->setDocumentMargin(0);
    m_view->setContentsMargins(0, 0, 0, 0);
    m_view->viewport()->setAutoFillBackground(false);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_view->setPalette(palette);
    // Placed by hand, not by a layout, so the text view's own size hints never reach ours.
    m_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refresh();
}

void ElidedTextBlock::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    forgetFits();
    updateGeometry();
    refresh();
}

void ElidedTextBlock::setMaximumLines(int lines)
{
    m_maximumLines = lines;
    forgetFits();
    updateGeometry();
    refresh();
}

void ElidedTextBlock::setColor(const QColor& color)
{
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Text, color);
    m_view->setPalette(palette);
}

QString ElidedTextBlock::shownText() const
{
    return m_view->toPlainText();
}

qreal ElidedTextBlock::layoutWidth(int width) const
{
    return qMax<qreal>(1, width - widthSlack);
}

bool ElidedTextBlock::hasHeightForWidth() const
{
    return true;
}

int ElidedTextBlock::heightForWidth(int width) const
{
    return qCeil(fittedAt(layoutWidth(width)).height);
}

QSize ElidedTextBlock::sizeHint() const
{
    if (!m_sizeHint) {
        const QFontMetrics metrics(font());
        // As wide as the text on one line would be, within reason: the layout decides.
        const int width = qMin(metrics.horizontalAdvance(singleParagraph(m_text)) + qCeil(widthSlack) + 1, 400);
        m_sizeHint = QSize(width, heightForWidth(width));
    }
    return *m_sizeHint;
}

const ElidedTextBlock::Fit& ElidedTextBlock::fittedAt(qreal width) const
{
    for (const auto& [known, fitted] : std::as_const(m_fits))
        if (known == width)
            return fitted;
    constexpr qsizetype keptWidths = 4;
    if (m_fits.size() == keptWidths)
        m_fits.removeFirst();
    m_fits.append({width, fit(m_text, font(), width, m_maximumLines)});
    return m_fits.constLast().second;
}

void ElidedTextBlock::forgetFits()
{
    m_fits.clear();
    m_sizeHint.reset();
}

QSize ElidedTextBlock::minimumSizeHint() const
{
    return QSize(QFontMetrics(font()).averageCharWidth() * 4, QFontMetrics(font()).height());
}

void ElidedTextBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    refresh();
}

void ElidedTextBlock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        forgetFits();
        m_view->setFont(font());
        updateGeometry();
        refresh();
    }
    QWidget::changeEvent(event);
}

void ElidedTextBlock::refresh()
{
    QString shown = fittedAt(layoutWidth(width())).text;
    // Setting the same text again would drop the reader's selection on every resize.
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    // Straight into the document: the view's own setPlainText lays the text out twice more,
    // to restyle all of it and to keep a caret in sight that this block never shows.
    m_view->document()->setPlainText(m_shown);
}
