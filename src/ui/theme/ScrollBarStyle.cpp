/*
 * Paints scroll bars itself and passes every other control to the base style. Part rectangles come
 * from subControlRect(), which is not overridden here, so what is drawn matches where the base
 * style places each part. The option's `subControls` decides which parts are drawn, while its
 * state flags and `activeSubControls` together pick their colours.
 */
#include "ui/theme/ScrollBarStyle.h"

#include "ui/theme/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// A small chevron in the middle of an arrow button, pointing the way the button scrolls.
void drawArrow(QPainter* painter, const QRectF& box, Qt::Orientation orientation, bool forward, const QColor& color)
{
    // A style may give a bar no arrow buttons; their empty rectangles then draw nothing.
    if (box.isEmpty())
        return;
    // A fifth of the shorter side, but at least 2: a 15-pixel button gives 3, an 8-pixel one 2
    // instead of 1.6.
    const qreal half = std::max<qreal>(2.0, std::min(box.width(), box.height()) / 5.0);
    const QPointF c = box.center();
    QPainterPath arrow;
    if (orientation == Qt::Vertical) {
        // The sign turns the chevron round. With `half` 3 and `forward` set, the ends lie 1.5
        // above the centre and the point 1.5 below, so it points down, as y grows downwards.
        const qreal tip = forward ? half / 2 : -half / 2;
        arrow.moveTo(c.x() - half, c.y() - tip);
        arrow.lineTo(c.x(), c.y() + tip);
        arrow.lineTo(c.x() + half, c.y() - tip);
    } else {
        const qreal tip = forward ? half / 2 : -half / 2;
        arrow.moveTo(c.x() - tip, c.y() - half);
        arrow.lineTo(c.x() + tip, c.y());
        arrow.lineTo(c.x() - tip, c.y() + half);
    }
    // Pen and brush are left changed; the caller's save and restore undo that.
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(arrow);
}

} // namespace

ScrollBarStyle::ScrollBarStyle(QStyle* base)
    : QProxyStyle(base)
{
}

QColor ScrollBarStyle::grooveColor()
{
    return Palette::fieldBackground();
}

QColor ScrollBarStyle::handleColor(bool enabled, bool hovered, bool pressed)
{
    // The order sets the precedence: disabled wins over pressed, and pressed over hovered.
    if (!enabled)
        return Palette::border();
    if (pressed)
        return Palette::textSecondary();
    return hovered ? Palette::textMuted() : Palette::textFaint();
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const
{
    // The cast yields null when the option is of another type, and the base style then draws the
    // control.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const bool enabled = bar->state & State_Enabled;
    const bool sunken = bar->state & State_Sunken;
    const bool hovered = bar->state & State_MouseOver;
    const Qt::Orientation orientation = bar->orientation;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(bar->rect, grooveColor());

    // The sunken flag covers the whole bar, so the active part is checked too; otherwise both
    // arrows would darken while the handle is dragged.
    const auto arrowColor = [&](SubControl part) {
        if (!enabled)
            return Palette::textFaint();
        return sunken && (bar->activeSubControls & part) ? Palette::textPrimary() : Palette::textMuted();
    };
    if (bar->subControls & SC_ScrollBarSubLine)
        drawArrow(painter, subControlRect(control, bar, SC_ScrollBarSubLine, widget), orientation, false,
                  arrowColor(SC_ScrollBarSubLine));
    if (bar->subControls & SC_ScrollBarAddLine)
        drawArrow(painter, subControlRect(control, bar, SC_ScrollBarAddLine, widget), orientation, true,
                  arrowColor(SC_ScrollBarAddLine));

    if (bar->subControls & SC_ScrollBarSlider) {
        const QRectF handle = QRectF(subControlRect(control, bar, SC_ScrollBarSlider, widget));
        // Inset across the bar only, so the handle's ends stay where the base style puts them.
        const qreal inset = std::min<qreal>(3.0, (orientation == Qt::Vertical ? handle.width() : handle.height()) / 4);
        // A vertical handle 16 wide is inset by 3 and keeps 10; at 8 wide the quarter applies, so
        // it is inset by 2 and keeps 4.
        const QRectF shape = orientation == Qt::Vertical ? handle.adjusted(inset, 1, -inset, -1)
                                                         : handle.adjusted(1, inset, -1, -inset);
        // Trimming 1 from each end leaves nothing of a handle 2 long or shorter.
        if (!shape.isEmpty()) {
            const bool onHandle = bar->activeSubControls & SC_ScrollBarSlider;
            const qreal radius = std::min(shape.width(), shape.height()) / 2;
            painter->setPen(Qt::NoPen);
            painter->setBrush(handleColor(enabled, hovered && onHandle, sunken && onHandle));
            painter->drawRoundedRect(shape, radius, radius);
        }
    }
    painter->restore();
}
