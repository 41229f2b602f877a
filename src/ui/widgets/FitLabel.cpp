/*
 * Draws one line of text through fit(), which picks a font and a string for the current width at
 * each paint, so neither is stored and a resize needs no bookkeeping. The setters change the
 * inputs and ask for a repaint; only a change of text or font also alters the size hints, so only
 * those tell the layout.
 */
#include "ui/widgets/FitLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

FitLabel::FitLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FitLabel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void FitLabel::setMinimumScaleFactor(qreal factor)
{
    // The lower bound keeps the font size above zero; the size hints do not depend on this factor,
    // so a repaint is enough.
    m_minimumScale = std::clamp(factor, 0.1, 1.0);
    update();
}

void FitLabel::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

FitLabel::Fit FitLabel::fit(const QString& text, const QFont& font, qreal width, qreal minimumScaleFactor)
{
    if (QFontMetricsF(font).horizontalAdvance(text) <= width)
        return {font, text};
    QFont scaled = font;
    if (font.pixelSize() > 0) {
        // Whole pixels only: try each size from the proportional guess down to the minimum,
        // since glyph widths do not scale exactly with the size.
        const int base = font.pixelSize();
        // Rounds up so the size never falls below the asked share: base 20 at 0.72 gives 14.4, so
        // 15. The 1e-9 stops a floating-point excess over a whole number from costing a pixel.
        const int smallest = std::max(1, int(std::ceil(base * minimumScaleFactor - 1e-9)));
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        int size = std::clamp(int(base * width / natural), smallest, base - 1);
        for (; size >= smallest; --size) {
            scaled.setPixelSize(size);
            if (QFontMetricsF(scaled).horizontalAdvance(text) <= width)
                return {scaled, text};
        }
        scaled.setPixelSize(smallest);
    } else {
        // A font set in points reports a pixel size of -1 and lands here. There is no search: it
        // goes straight to the minimum size.
        scaled.setPointSizeF(font.pointSizeF() * minimumScaleFactor);
        if (QFontMetricsF(scaled).horizontalAdvance(text) <= width)
            return {scaled, text};
    }
    return {scaled, QFontMetricsF(scaled).elidedText(text, Qt::ElideRight, width)};
}

QSize FitLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

// A zero width lets the layout squeeze the label below its text, which is when fit() has work to
// do.
QSize FitLabel::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void FitLabel::paintEvent(QPaintEvent*)
{
    const Fit f = fit(m_text, font(), width(), m_minimumScale);
    QPainter painter(this);
    painter.setFont(f.font);
    // An invalid colour, the state before setTextColor(), means the palette's text colour.
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, f.text);
}

void FitLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
