/*
 * Animates the circle from 17 frames, steps 0 to 16, and sleeps between changes. showEvent starts
 * a clock and calls advance, which works out the step for the time breathed so far, asks for a
 * repaint if it changed and sets a single-shot timer for the next change. hideEvent banks the time
 * and stops clock and timer, so the next showing goes on where the last ended. paintEvent draws
 * the frame for m_step, which is made on first need.
 */
#include "dashboard/BreathingCircle.h"

#include "ui/theme/Icons.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr qreal restScale = 0.98;
constexpr qreal fullScale = 1.06;
constexpr qreal restOpacity = 0.15;
constexpr qreal fullOpacity = 0.35;
constexpr qreal symbolSize = 14;
constexpr qint64 cycleMs = 2 * BreathingCircle::halfPeriodMs;

qreal scaleOf(qreal phase)
{
    return restScale + (fullScale - restScale) * phase;
}

qreal opacityOf(qreal phase)
{
    return restOpacity + (fullOpacity - restOpacity) * phase;
}

// Where in a half the ease-in-out swing (1 - cos(pi u)) / 2 reaches `phase` on its way up.
qreal risingAt(qreal phase)
{
    // Phase 0.5 gives acos(0) / pi = 0.5, the middle of the half. The clamp matters because acos
    // returns NaN for an argument that rounding pushed past 1 or -1.
    return std::acos(std::clamp(1 - 2 * phase, qreal(-1), qreal(1))) / std::numbers::pi;
}

} // namespace

BreathingCircle::BreathingCircle(const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_nextStep.setSingleShot(true);
    m_nextStep.setTimerType(Qt::PreciseTimer);
    connect(&m_nextStep, &QTimer::timeout, this, &BreathingCircle::advance);
}

qreal BreathingCircle::scale() const
{
    return scaleOf(phase());
}

qreal BreathingCircle::fillOpacity() const
{
    return opacityOf(phase());
}

QSize BreathingCircle::sizeHint() const
{
    // Room for the circle at its largest, so swelling never paints outside the widget.
    const int side = int(std::ceil(diameter * fullScale));
    // 38 * 1.06 is 40.28, so the side is 41.
    return {side, side};
}

qreal BreathingCircle::phaseAt(qint64 ms)
{
    const qint64 t = ms % cycleMs;
    const bool rising = t < halfPeriodMs;
    // At 2000 ms the swing is falling and u is 400 / 1600 = 0.25; eased is about 0.146, the phase
    // 0.854 and the step 14.
    const qreal u = qreal(rising ? t : t - halfPeriodMs) / halfPeriodMs;
    const qreal eased = (1 - std::cos(std::numbers::pi * u)) / 2;
    return rising ? eased : 1 - eased;
}

int BreathingCircle::stepAt(qint64 ms)
{
    return int(std::lround(phaseAt(ms) * steps));
}

qint64 BreathingCircle::nextStepChangeAfter(qint64 ms)
{
    const qint64 cycleStart = ms - ms % cycleMs;
    const qint64 t = ms % cycleMs;
    const int step = stepAt(ms);
    // The phase half-way to the next step, and where in the cycle the swing crosses it.
    qreal crossing = 0;
    // stepAt rounds, so a step changes half-way between two. From step 0 that is phase 0.5 / 16,
    // reached about 181 ms into the rise, and the result is 182. The second case mirrors the rise
    // for the way down, also from the top step before the turn; the third is rest, left only in
    // the next cycle.
    if (t < halfPeriodMs && step < steps)
        crossing = risingAt((step + 0.5) / steps) * halfPeriodMs;
    else if (t < halfPeriodMs || step > 0)
        crossing = halfPeriodMs + (1 - risingAt((step - 0.5) / steps)) * halfPeriodMs;
    else
        crossing = cycleMs + risingAt(0.5 / steps) * halfPeriodMs;
    qint64 next = cycleStart + qint64(std::floor(crossing)) + 1;
    // Rounding may land a millisecond short of the crossing.
    while (next <= ms || stepAt(next) == step)
        ++next;
    return next;
}

qint64 BreathingCircle::elapsed() const
{
    return m_breathedMs + (m_shownFor.isValid() ? m_shownFor.elapsed() : 0);
}

void BreathingCircle::advance()
{
    const qint64 now = elapsed();
    const int step = stepAt(now);
    if (step != m_step) {
        m_step = step;
        update();
    }
    // The delay is at least 1 ms, as the next change lies after `now`. Since the step comes from
    // the clock and not from counting time-outs, a late timer skips steps instead of slowing the
    // swing.
    m_nextStep.start(int(nextStepChangeAfter(now) - now));
}

void BreathingCircle::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starts breathing the first time it is shown and never stops while shown.
    m_breathing = true;
    // A show event while the clock already runs must not restart it, or the time since the first
    // one would be lost.
    if (!m_shownFor.isValid())
        m_shownFor.start();
    advance();
}

void BreathingCircle::hideEvent(QHideEvent* event)
{
    // Must come before invalidate(), after which elapsed() no longer includes the current showing.
    m_breathedMs = elapsed();
    m_shownFor.invalidate();
    m_nextStep.stop();
    QWidget::hideEvent(event);
}

const QPixmap& BreathingCircle::frame(int step)
{
    const qreal dpr = devicePixelRatioF();
    // A new size or pixel ratio, as on a move to another screen, drops all the frames; each is
    // drawn again when its step is next painted.
    if (m_frames.empty() || m_framesSize != size() || m_framesRatio != dpr) {
        m_frames.assign(steps + 1, QPixmap());
        m_framesSize = size();
        m_framesRatio = dpr;
    }
    QPixmap& picture = m_frames[std::size_t(step)];
    if (!picture.isNull())
        return picture;
    picture = QPixmap(size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    const qreal phase = qreal(step) / steps;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin in the centre, the scaling swells circle and symbol evenly around it. The
    // opacity goes into the fill colour alone, so the symbol does not fade.
    painter.translate(QRectF(rect()).center());
    painter.scale(scaleOf(phase), scaleOf(phase));
    const qreal radius = diameter / 2.0;
    painter.setPen(Qt::NoPen);
    QColor fill(Qt::white);
    fill.setAlphaF(float(opacityOf(phase)));
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    const QPixmap icon = Icons::pixmap(m_symbol, symbolSize, Qt::white, dpr);
    painter.drawPixmap(QRectF(-symbolSize / 2, -symbolSize / 2, symbolSize, symbolSize), icon, QRectF(icon.rect()));
    return picture;
}

void BreathingCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, frame(m_step));
}
