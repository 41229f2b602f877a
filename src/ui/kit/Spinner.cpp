/*
 * Draws a ring of spokes, one at full strength and the rest fading behind it, and turns it by
 * moving the lead on a timer. Showing the widget starts the timer and hiding it stops it. A tick
 * only advances m_leadingSpoke and asks for a repaint; paintEvent() then derives every spoke's
 * strength from that index.
 */
#include "ui/kit/Spinner.h"

#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <QTimerEvent>

namespace {
// One full turn a second.
constexpr int frameMilliseconds = 1000 / 12;
}

Spinner::Spinner(Spinner::Size size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(SystemColors::gray())
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int Spinner::side(Spinner::Size size)
{
    switch (size) {
    case Size::small:
        return 16;
    case Size::regular:
        return 32;
    case Size::large:
        return 48;
    }
    return 32;
}

void Spinner::setColor(QColor color)
{
    m_color = color;
    update();
}

QSize Spinner::sizeHint() const
{
    return QSize(side(m_size), side(m_size));
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = qMin(width(), height()) / 2.0;
    const qreal spokeWidth = qMax(1.5, radius * 0.16);
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(m_color, spokeWidth, Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < spokeCount; ++spoke) {
        // The leading spoke is opaque; the ones behind it fade out.
        const int behind = (m_leadingSpoke - spoke + spokeCount) % spokeCount;
        QColor color = m_color;
        // The colour's own alpha is scaled from 1 for the leader down to 1 - 0.75 * 11 / 11 = 0.25
        // for the spoke furthest behind, so the ring stays visible all round.
        color.setAlphaF(m_color.alphaF() * float(1.0 - 0.75 * behind / (spokeCount - 1)));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * spoke / spokeCount);
        // The outer end stops half a pen width short, so the round cap reaches the edge without
        // being cut off.
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius + spokeWidth / 2));
        painter.restore();
    }
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start(frameMilliseconds, this);
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void Spinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_leadingSpoke = (m_leadingSpoke + 1) % spokeCount;
    update();
}
