/*
 * Paints a button from its text, font and two colours, and derives its fixed size from the text
 * plus padding. Colour changes only repaint, while padding also changes the size hint and so goes
 * through the layout.
 */
#include "ui/widgets/PillButton.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"

#include <QPainter>

PillButton::PillButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_fill(Palette::accent())
    , m_textColor(Qt::white)
{
    setText(text);
    setFont(Fonts::bold(Fonts::caption()));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setPadding(const QMargins& padding)
{
    m_padding = padding;
    updateGeometry();
}

void PillButton::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void PillButton::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

QSize PillButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 40 wide and 14 high with the default padding gives 60 by 24.
    return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(m_padding);
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_fill;
    // The pressed shade is worked out per paint, so m_fill keeps the colour it was given.
    if (isDown())
        fill = fill.darker(115);
    painter.fillPath(Shapes::capsule(rect()), fill);
    painter.setPen(m_textColor);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
