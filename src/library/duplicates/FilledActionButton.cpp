#include "library/duplicates/FilledActionButton.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Shapes.h"

#include <QPainter>

namespace {
constexpr int symbolGap = 5;
}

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
    updateGeometry();
}

QSize FilledActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbol = m_symbol.isEmpty() ? 0 : metrics.height() + symbolGap;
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
    const QFontMetrics metrics(font());
    const int symbol = m_symbol.isEmpty() ? 0 : metrics.height();
    const QString title = metrics.elidedText(text(), Qt::ElideRight, qMax(0, inside.width() - symbol - symbolGap));
    const int contentWidth = (symbol ? symbol + symbolGap : 0) + metrics.horizontalAdvance(title);
    int x = inside.left() + qMax(0, (inside.width() - contentWidth) / 2);
    if (symbol) {
        painter.drawPixmap(x, inside.top() + (inside.height() - symbol) / 2,
                           Icons::pixmap(m_symbol, symbol, m_content, devicePixelRatioF()));
        x += symbol + symbolGap;
    }
    painter.setPen(m_content);
    painter.setFont(font());
    painter.drawText(QRect(x, inside.top(), inside.right() - x + 1, inside.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     title);
}
