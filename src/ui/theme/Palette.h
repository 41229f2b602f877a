#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

// The one fixed set of colours every screen draws with. Each is parsed once, on first use,
// and the same value is returned afterwards. The application has a light appearance only.
namespace Palette {
const QColor& windowBackground();
const QColor& sidebarBackground();
const QColor& surfaceAlt();
const QColor& card();
const QColor& surfaceSubtle();
const QColor& border();
const QColor& placeholder();
const QColor& textPrimary();
const QColor& textSecondary();
const QColor& textMuted();
const QColor& textFaint();
const QColor& accent();
const QColor& accentSoft();
const QColor& accentSofter();
const QColor& success();
const QColor& warning();
const QColor& danger();
const QColor& fieldBackground();

// The accent gradient of prominent buttons and badges, from the top-left corner of `rect`
// to its bottom-right corner; built anew on every call.
QLinearGradient accentGradient(const QRectF& rect);

// `color` with its alpha replaced by `opacity` (0 to 1).
QColor withOpacity(const QColor& color, qreal opacity);
}
