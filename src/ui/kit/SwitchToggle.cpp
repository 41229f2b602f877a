/*
 * Paints a sliding switch and turns left clicks and the space key into requests. The input
 * handlers emit toggleRequested() with the opposite of m_on but leave m_on alone, so the knob
 * moves only once setOn() is called. m_pressed spans the time from a left press to its release and
 * shades the knob meanwhile.
 */
#include "ui/kit/SwitchToggle.h"

#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int trackWidth = 36;
constexpr int trackHeight = 20;
constexpr int knobInset = 2;
constexpr int focusMargin = 2;
}

SwitchToggle::SwitchToggle(QWidget* parent)
    : QWidget(parent)
    , m_tint(Palette::accent())
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleDescription(QStringLiteral("switch"));
}

void SwitchToggle::setOn(bool on)
{
    // Returning early also keeps assistive tools from being told of a change that did not happen.
    if (m_on == on)
        return;
    m_on = on;
    update();
    QAccessible::State changed;
    // This bit says which state changed, not its new value, so it is set for switching off as
    // well.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void SwitchToggle::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

QSize SwitchToggle::sizeHint() const
{
    // Room around the track for the focus ring.
    return QSize(trackWidth + 2 * focusMargin, trackHeight + 2 * focusMargin);
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // Drawn at its natural size and scaled to the widget, so an owner can make it smaller.
    const QSize natural = sizeHint();
    // The smaller ratio keeps the proportions. The natural size is 40 by 24, so a widget of 20 by
    // 24 scales by 0.5 and shows a track of 18 by 10.
    const qreal scale = qMin(width() / qreal(natural.width()), height() / qreal(natural.height()));
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    const QRectF track(-trackWidth / 2.0, -trackHeight / 2.0, trackWidth, trackHeight);
    painter.fillPath(Shapes::capsule(track), m_on ? m_tint : QColor(0, 0, 0, 28));
    if (hasFocus()) {
        painter.setPen(QPen(Palette::withOpacity(m_tint, 0.5), 2));
        // A pen 2 wide, centred one unit outside the track, covers exactly the 2 units that
        // focusMargin reserves.
        painter.drawPath(Shapes::capsule(track.adjusted(-1, -1, 1, 1)));
    }
    const qreal knob = trackHeight - 2 * knobInset;
    // The knob is 20 - 4 = 16 wide, and the origin is the widget's centre: its left edge lies at
    // -16 when off and at 0 when on.
    const qreal x = m_on ? track.right() - knobInset - knob : track.left() + knobInset;
    const QRectF knobRect(x, track.top() + knobInset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(m_pressed ? QColor(0xF2, 0xF2, 0xF2) : QColor(Qt::white));
    painter.drawEllipse(knobRect);
}

void SwitchToggle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
}

void SwitchToggle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    // Like a button: a press dragged off the switch asks for nothing.
    if (rect().contains(event->position().toPoint()))
        emit toggleRequested(!m_on);
}

void SwitchToggle::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is left out, so holding the key down asks once rather than flipping back and
    // forth.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        emit toggleRequested(!m_on);
        return;
    }
    QWidget::keyPressEvent(event);
}
