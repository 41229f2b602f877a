/*
 * Paints a short text centred on a filled capsule, with a fixed size that follows from the text,
 * the font and the padding.
 */
#include "viewer/TextBadge.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Shapes.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
const QMargins padding(8, 3, 8, 3);
}

TextBadge::TextBadge(QColor fill, QColor textColor, QWidget* parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_textColor(std::move(textColor))
{
    setFont(Fonts::system(10, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextBadge::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // The size policy is fixed, so a layout must be told to ask for the new hint or longer text
    // would be cut.
    updateGeometry();
    update();
}

QSize TextBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 30 wide and 12 high gives a badge of 46 x 18.
    return QSize(metrics.horizontalAdvance(m_text), metrics.height()).grownBy(padding);
}

void TextBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::capsule(rect()), m_fill);
    painter.setPen(m_textColor);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
