/*
 * Draws a progress ring of fixed size with two lines of text in its middle. The arc's fraction and
 * the percent text arrive separately through setProgress, and neither is worked out from the
 * other. setProgress stores them and schedules a repaint. paintEvent then draws the track, the arc
 * over it and the text last.
 */
#include "dashboard/ScanRing.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QPainter>

namespace {
constexpr qreal lineWidth = 6;
}

ScanRing::ScanRing(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
}

void ScanRing::setProgress(double arcEnd, const QString& percentText)
{
    // Exact comparison of the doubles is enough, since it only spares a repaint when the same
    // values come again.
    if (arcEnd == m_arcEnd && percentText == m_percent)
        return;
    m_arcEnd = arcEnd;
    m_percent = percentText;
    setAccessibleName(percentText);
    update();
}

void ScanRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the circle, so half its width is taken off each side: in a 60-pixel
    // widget the circle runs from 3 to 57 and the stroke from 0 to 60.
    const QRectF circle = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::border(), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
    painter.setPen(QPen(QBrush(Palette::accentGradient(QRectF(rect()))), lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Starts at twelve o'clock, and the minus sign makes the arc run clockwise. A fraction of 0.25
    // gives a span of -1440, a quarter turn ending at three o'clock.
    painter.drawArc(circle, 90 * 16, -int(m_arcEnd * 360 * 16));

    const QFont percentFont = Fonts::system(14, QFont::Bold);
    const QFont captionFont = Fonts::system(8);
    const QFontMetricsF percentMetrics(percentFont);
    const QFontMetricsF captionMetrics(captionFont);
    const qreal spacing = 2;
    const qreal total = percentMetrics.height() + spacing + captionMetrics.height();
    // Centres the two lines as one block.
    const qreal top = (height() - total) / 2;
    painter.setFont(percentFont);
    painter.setPen(Palette::textSecondary());
    painter.drawText(QRectF(0, top, width(), percentMetrics.height()), Qt::AlignCenter, m_percent);
    painter.setFont(captionFont);
    painter.setPen(Palette::textMuted());
    painter.drawText(QRectF(0, top + percentMetrics.height() + spacing, width(), captionMetrics.height()),
                     Qt::AlignCenter, QStringLiteral("Completed"));
}
