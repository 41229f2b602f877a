#include "ui/widgets/ElidedLabel.h"

#include "platform/core/TextCut.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// A label never asks for more room than this, however long its text.
constexpr qreal widestHint = 2000;

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::elided(const QString& text, const QFont& font, qreal width)
{
    // Every character that shows takes at least about a pixel: more than one per pixel, and a
    // few to spare, can never all show.
    const qsizetype showable = qsizetype(std::ceil(std::max<qreal>(width, 0))) + 16;
    return QFontMetricsF(font).elidedText(oneLine(cappedText(text, showable)), Qt::ElideRight, width);
}

QString ElidedLabel::shownText() const
{
    return elided(text(), font(), contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(elided(text(), font(), widestHint));
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(width)) + margins.left() + margins.right(),
                 int(std::ceil(metrics.height())) + margins.top() + margins.bottom());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Narrower than its text is what the label is for.
    return QSize(0, sizeHint().height());
}

int ElidedLabel::heightForWidth(int) const
{
    return sizeHint().height();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shownText(), foregroundRole());
}
