/*
 * Paints a key whose face slides down over a fixed base, and shifts the layout's content by the
 * same distance. The press state comes from isDown(); painting and content placement both derive
 * their offset from it through faceOffset(). Mouse handlers and the button's own signals lead to
 * placeContent(), which remembers the shift already applied and so can be called repeatedly.
 */
#include "app/sidebar/RaisedButton.h"

#include "ui/theme/Color.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shadow.h"
#include "ui/theme/Shapes.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

RaisedButton::RaisedButton(qreal cornerRadius, int depth, QWidget* parent)
    : TapArea(parent)
    , m_radius(cornerRadius)
    , m_depth(depth)
{
    // The signals cover presses that bring no mouse press or release, such as the space bar or the
    // pointer leaving and re-entering a held button.
    connect(this, &QAbstractButton::pressed, this, &RaisedButton::placeContent);
    connect(this, &QAbstractButton::released, this, &RaisedButton::placeContent);
}

qreal RaisedButton::faceOffset() const
{
    // With a depth of 4 the pressed face sinks by 3, leaving one point of the base in sight.
    return isDown() ? m_depth - 1 : 0;
}

void RaisedButton::mousePressEvent(QMouseEvent* event)
{
    // The base class must run first, since it updates the down state that placeContent() reads.
    TapArea::mousePressEvent(event);
    placeContent();
}

void RaisedButton::mouseReleaseEvent(QMouseEvent* event)
{
    TapArea::mouseReleaseEvent(event);
    placeContent();
}

bool RaisedButton::hitButton(const QPoint& pos) const
{
    // The corners outside the rounded outline do not react; the visible strip of the base does.
    return Shapes::continuousRoundedRect(QRectF(rect()), m_radius).contains(pos);
}

// The content moves with the face: the layout's margins shift by the press offset.
void RaisedButton::placeContent()
{
    const int shift = int(faceOffset());
    if (!layout() || shift == m_contentShift)
        return;
    QMargins m = layout()->contentsMargins();
    // With margins of 8 at the top and 12 at the bottom, a shift of 3 gives 11 and 9. The sum
    // stays 20, so the content moves without being resized, and the release restores 8 and 12.
    m.setTop(m.top() - m_contentShift + shift);
    m.setBottom(m.bottom() + m_contentShift - shift);
    m_contentShift = shift;
    layout()->setContentsMargins(m);
    update();
}

void RaisedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0, 0, 0, -m_depth);
    const QRectF base = face.translated(0, m_depth);

    const ShadowStyle shadow = isDown() ? ShadowStyle{QColor(0, 0, 0, 26), 2, QPointF(0, 1)}
                                       : ShadowStyle{QColor(0, 0, 0, 46), 6, QPointF(0, 4)};
    Shadow::paint(painter, base, m_radius, {&shadow, 1});
    painter.fillPath(Shapes::continuousRoundedRect(base, m_radius), Color::fromHex(u"BFC6D9"));

    const QRectF pressedFace = face.translated(0, faceOffset());
    QLinearGradient fill(pressedFace.topLeft(), pressedFace.bottomLeft());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, Color::fromHex(isHovered() ? u"F8F9FD" : u"EEF1F8"));
    painter.fillPath(Shapes::continuousRoundedRect(pressedFace, m_radius), fill);

    QLinearGradient stroke(pressedFace.topLeft(), pressedFace.bottomLeft());
    stroke.setColorAt(0, Color::fromHex(u"E4E8F2"));
    stroke.setColorAt(1, Color::fromHex(u"CDD3E3"));
    painter.setPen(QPen(QBrush(stroke), 1));
    // The half-point inset keeps the one-point stroke inside the face's edge.
    painter.drawPath(Shapes::continuousRoundedRect(pressedFace.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5));
}
