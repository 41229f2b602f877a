/*
 * Draws one line of text by turning its glyphs into a path and filling that path with the accent
 * gradient. The size hint and the painting measure with the same font metrics, so both follow the
 * font, and a new text or font asks the layout for a new size.
 */
#include "ui/kit/GradientText.h"

#include "ui/theme/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

GradientText::GradientText(QWidget* parent)
    : GradientText(QString(), parent)
{
}

GradientText::GradientText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientText::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize GradientText::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

QSize GradientText::minimumSizeHint() const
{
    return sizeHint();
}

void GradientText::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const qreal x = (width() - metrics.horizontalAdvance(m_text)) / 2.0;
    // The path is placed by its baseline, not its top: metrics 16 high with an ascent of 12, in a
    // widget 20 high, give 2 + 12 = 14.
    const qreal baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
    QPainterPath glyphs;
    glyphs.addText(QPointF(x, baseline), font(), m_text);
    painter.fillPath(glyphs, Palette::accentGradient(glyphs.boundingRect()));
}

void GradientText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
