#include "dashboard/BreathingCircle.h"

#include "ui/theme/Icons.h"

#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr qreal restScale = 0.98;
constexpr qreal fullScale = 1.06;
constexpr qreal restOpacity = 0.15;
constexpr qreal fullOpacity = 0.35;
constexpr qreal symbolSize = 14;

} // namespace

BreathingCircle::BreathingCircle(const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_animation(new QSequentialAnimationGroup(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const auto& [from, to] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
        auto* half = new QVariantAnimation(m_animation);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(halfPeriodMs);
        half->setEasingCurve(QEasingCurve::InOutSine);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setPhase(value.toReal()); });
        m_animation->addAnimation(half);
    }
    m_animation->setLoopCount(-1);
}

qreal BreathingCircle::scale() const
{
    return restScale + (fullScale - restScale) * m_phase;
}

qreal BreathingCircle::fillOpacity() const
{
    return restOpacity + (fullOpacity - restOpacity) * m_phase;
}

QSize BreathingCircle::sizeHint() const
{
    // Room for the circle at its largest, so swelling never paints outside the widget.
    const int side = int(std::ceil(diameter * fullScale));
    return {side, side};
}

void BreathingCircle::setPhase(qreal phase)
{
    m_phase = phase;
    update();
}

void BreathingCircle::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starts breathing the first time it is shown and never stops while shown.
    m_breathing = true;
    if (m_animation->state() == QAbstractAnimation::Paused)
        m_animation->resume();
    else if (m_animation->state() == QAbstractAnimation::Stopped)
        m_animation->start();
}

void BreathingCircle::hideEvent(QHideEvent* event)
{
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->pause();
    QWidget::hideEvent(event);
}

void BreathingCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale(), scale());
    const qreal radius = diameter / 2.0;
    painter.setPen(Qt::NoPen);
    QColor fill(Qt::white);
    fill.setAlphaF(float(fillOpacity()));
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    const QPixmap icon = Icons::pixmap(m_symbol, symbolSize, Qt::white, devicePixelRatioF());
    painter.drawPixmap(QRectF(-symbolSize / 2, -symbolSize / 2, symbolSize, symbolSize), icon, QRectF(icon.rect()));
}
