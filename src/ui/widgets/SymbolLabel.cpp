#include "ui/widgets/SymbolLabel.h"

#include "ui/theme/Icons.h"

SymbolLabel::SymbolLabel(const QString& symbol, qreal size, const QColor& tint, QWidget* parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_tint(tint)
{
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    render();
}

void SymbolLabel::setTint(const QColor& tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    render();
}

void SymbolLabel::render()
{
    setPixmap(Icons::pixmap(m_symbol, m_size, m_tint, devicePixelRatioF()));
}
