/*
 * Paints a button as a filled rounded body with white text and an optional symbol in front.
 * Setters that change the content's size ask for a new layout and a repaint; those that change the
 * body's look empty m_bodies and only repaint. Painting has two stages: the body is copied from
 * m_bodies, which renderBody() fills, and symbol and text are then drawn fresh on top, so a new
 * text or symbol leaves the cached bodies valid at the same size.
 */
#include "ui/kit/GradientPill.h"

#include "ui/kit/WidgetRendering.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"

#include <QEvent>
#include <QPainter>

GradientPill::GradientPill(QWidget* parent)
    : GradientPill(QString(), parent)
{
}

GradientPill::GradientPill(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(Fonts::bold(Fonts::system(11)));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GradientPill::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void GradientPill::setSymbolSize(qreal size)
{
    m_symbolSize = size;
    updateGeometry();
    update();
}

void GradientPill::setSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
    update();
}

void GradientPill::setPadding(const QMargins& padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void GradientPill::setCornerRadius(std::optional<qreal> radius)
{
    m_cornerRadius = radius;
    // Cached bodies still carry the old outline, so they have to go before the repaint.
    m_bodies.clear();
    update();
}

void GradientPill::setFill(std::optional<QColor> fill)
{
    m_fill = fill;
    m_bodies.clear();
    update();
}

QSize GradientPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (!m_symbol.isEmpty()) {
        const int symbol = qCeil(m_symbolSize);
        // The gap counts only when symbol and text are both present, the same rule paintEvent()
        // applies. With the default margins, a text 40 wide and 14 high beside a 12 pixel symbol
        // gives 40 + 12 + 6 + 28 = 86 by 14 + 10 = 24.
        width += symbol + (text().isEmpty() ? 0 : m_spacing);
        height = qMax(height, symbol);
    }
    return QSize(width, height).grownBy(m_padding);
}

QSize GradientPill::minimumSizeHint() const
{
    return sizeHint();
}

QPainterPath GradientPill::shape() const
{
    const QRectF bounds = rect();
    return m_cornerRadius ? Shapes::continuousRoundedRect(bounds, *m_cornerRadius) : Shapes::capsule(bounds);
}

void GradientPill::renderBody(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shape();
    if (m_fill)
        painter.fillPath(outline, *m_fill);
    else
        painter.fillPath(outline, Palette::accentGradient(rect()));
    // A thin black veil darkens the gradient and a plain fill alike, so neither needs a pressed
    // colour of its own.
    if (isDown())
        painter.fillPath(outline, QColor(0, 0, 0, 30));
}

void GradientPill::paintEvent(QPaintEvent*)
{
    // The viewer's counter repaints with every step, and its width moves with the digits. An
    // antialiased fill hands its spans to Qt's fill threads and waits for them, so the body
    // is drawn once per look and size and copied.
    if (m_bodyDown != isDown()) {
        // Being pressed is part of the body's look, and the base class changes it without passing
        // through a setter here, so it is compared at paint time.
        m_bodies.clear();
        m_bodyDown = isDown();
    }
    const QPixmap& body = renderOncePerSize(m_bodies, 4, *this, [this](QPainter& onto) { renderBody(onto); });
    QPainter painter(this);
    painter.drawPixmap(0, 0, body);

    // Symbol and text centred together as one group.
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const qreal symbolWidth = m_symbol.isEmpty() ? 0 : m_symbolSize;
    const qreal gap = (m_symbol.isEmpty() || text().isEmpty()) ? 0 : m_spacing;
    // In a pill 100 wide, a 12 pixel symbol, a gap of 6 and a text of 40 start at (100 - 58) / 2 =
    // 21, which puts the text at 39.
    qreal x = (width() - (symbolWidth + gap + textWidth)) / 2.0;
    if (!m_symbol.isEmpty()) {
        const QPixmap icon = Icons::pixmap(m_symbol, m_symbolSize, Qt::white, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - m_symbolSize) / 2.0), icon);
        x += symbolWidth + gap;
    }
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void GradientPill::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}
