/*
 * Paints a button by hand: a filled rounded shape with an optional symbol and a title centred on
 * it as one block. The size hint asks for room for the whole title, the minimum hint for none of
 * it, so a layout may squeeze the button and painting then fits the title into what is left.
 */
#include "library/duplicates/FilledActionButton.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/FitLabel.h"

#include <QFontInfo>
#include <QPainter>
#include <QtMath>

namespace {
constexpr int symbolGap = 4;

// The symbol is set in the title's font, so it is as large as the font's size.
int symbolSide(const QString& symbol, const QFont& font)
{
    // Zero means no symbol; painting then leaves out the gap as well.
    return symbol.isEmpty() ? 0 : QFontInfo(font).pixelSize();
}
} // namespace

FilledActionButton::FilledActionButton(const QString& symbol, const QColor& content, const QColor& fill, qreal radius,
                                       QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_content(content), m_fill(fill), m_radius(radius)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FilledActionButton::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void FilledActionButton::setPadding(const QMargins& padding)
{
    m_padding = padding;
    // Both size hints include the padding, so the layout has to ask for them again.
    updateGeometry();
}

void FilledActionButton::setMinimumScaleFactor(qreal factor)
{
    m_minimumScale = factor;
    update();
}

QSize FilledActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbol = m_symbol.isEmpty() ? 0 : symbolSide(m_symbol, font()) + symbolGap;
    return QSize(symbol + metrics.horizontalAdvance(text()) + m_padding.left() + m_padding.right(),
                 metrics.height() + m_padding.top() + m_padding.bottom());
}

QSize FilledActionButton::minimumSizeHint() const
{
    return QSize(m_padding.left() + m_padding.right(), sizeHint().height());
}

void FilledActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::continuousRoundedRect(rect(), m_radius), isDown() ? m_fill.darker(110) : m_fill);
    const QRect inside = rect().marginsRemoved(m_padding);
    const int symbol = symbolSide(m_symbol, font());
    const FitLabel::Fit title =
        FitLabel::fit(text(), font(), qMax(0, inside.width() - (symbol ? symbol + symbolGap : 0)), m_minimumScale);
    const int contentWidth =
        (symbol ? symbol + symbolGap : 0) + qCeil(QFontMetricsF(title.font).horizontalAdvance(title.text));
    // With 100 pixels inside, an 11 pixel symbol, the gap of 4 and a title of 45, the block is 60
    // wide and starts 20 in. The clamp keeps a block wider than the room from starting left of the
    // padding.
    int x = inside.left() + qMax(0, (inside.width() - contentWidth) / 2);
    if (symbol) {
        painter.drawPixmap(x, inside.top() + (inside.height() - symbol) / 2,
                           Icons::pixmap(m_symbol, symbol, m_content, devicePixelRatioF()));
        x += symbol + symbolGap;
    }
    painter.setPen(m_content);
    painter.setFont(title.font);
    // QRect::right() is left + width - 1, hence the + 1 to reach the last inner column.
    painter.drawText(QRect(x, inside.top(), inside.right() - x + 1, inside.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     title.text);
}
