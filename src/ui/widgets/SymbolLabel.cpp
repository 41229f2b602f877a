/*
 * Renders a symbol to a pixmap at construction and again when the tint changes, at the screen's
 * pixel ratio at that moment. Both constructors end in the same one, where an invalid secondary
 * colour selects the one-colour rendering.
 */
#include "ui/widgets/SymbolLabel.h"

#include "ui/theme/Icons.h"

SymbolLabel::SymbolLabel(const QString& symbol, qreal size, const QColor& tint, QWidget* parent)
    : SymbolLabel(symbol, size, tint, QColor(), parent)
{
}

SymbolLabel::SymbolLabel(const QString& symbol, qreal size, const QColor& tint, const QColor& secondary,
                         QWidget* parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_tint(tint)
    , m_secondary(secondary)
{
    setAlignment(Qt::AlignCenter);
    // Clicks on the icon go to the widget beneath it, so it can sit inside a clickable area.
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
    setPixmap(m_secondary.isValid()
                  ? Icons::twoTonePixmap(m_symbol, m_size, m_tint, m_secondary, devicePixelRatioF())
                  : Icons::pixmap(m_symbol, m_size, m_tint, devicePixelRatioF()));
}
