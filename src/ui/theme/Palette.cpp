/*
 * Builds each colour accessor from one macro with its own static, so callers may keep the
 * reference they get. The gradient and opacity helpers return new values and leave those shared
 * colours untouched.
 */
#include "ui/theme/Palette.h"

#include "ui/theme/Color.h"

// Function-local statics give the guarded one-time creation the palette needs.
#define TRELVANE_PALETTE_COLOR(name, hex)            \
    const QColor& Palette::name()                    \
    {                                                \
        static const QColor color = Color::fromHex(u##hex); \
        return color;                                \
    }

// The macro pastes a `u` before the literal, so an entry takes a plain string; one already
// prefixed would not compile.
TRELVANE_PALETTE_COLOR(windowBackground, "F5F7FB")
TRELVANE_PALETTE_COLOR(sidebarBackground, "FAFBFD")
TRELVANE_PALETTE_COLOR(surfaceAlt, "F7F8FC")
TRELVANE_PALETTE_COLOR(card, "FFFFFF")
TRELVANE_PALETTE_COLOR(surfaceSubtle, "FCFCFE")
TRELVANE_PALETTE_COLOR(border, "E7EAF2")
TRELVANE_PALETTE_COLOR(placeholder, "ECEFF5")
TRELVANE_PALETTE_COLOR(textPrimary, "111827")
TRELVANE_PALETTE_COLOR(textSecondary, "374151")
TRELVANE_PALETTE_COLOR(textMuted, "6B7280")
TRELVANE_PALETTE_COLOR(textFaint, "9CA3AF")
TRELVANE_PALETTE_COLOR(accent, "5B5CF6")
TRELVANE_PALETTE_COLOR(accentSoft, "EEF0FF")
TRELVANE_PALETTE_COLOR(accentSofter, "EEF2FF")
TRELVANE_PALETTE_COLOR(success, "22C55E")
TRELVANE_PALETTE_COLOR(warning, "F59E0B")
TRELVANE_PALETTE_COLOR(danger, "EF4444")
TRELVANE_PALETTE_COLOR(fieldBackground, "F3F5FB")

#undef TRELVANE_PALETTE_COLOR

QLinearGradient Palette::accentGradient(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0.0, Color::fromHex(u"6A5CFF"));
    // Same value as accent() but written out separately, so changing the accent leaves this stop
    // as it is.
    gradient.setColorAt(1.0, Color::fromHex(u"5B5CF6"));
    return gradient;
}

QColor Palette::withOpacity(const QColor& color, qreal opacity)
{
    QColor c = color;
    // Replaces rather than multiplies: alpha 0.5 given opacity 0.5 stays 0.5, not 0.25.
    c.setAlphaF(float(opacity));
    return c;
}
