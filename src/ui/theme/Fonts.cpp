#include "ui/theme/Fonts.h"

#include <QGuiApplication>

QFont Fonts::system(qreal pixelSize, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(QFont::SansSerif);
    // Pixel sizes keep text the same size whatever the screen's logical DPI; Qt takes whole
    // pixels, so a fractional size rounds to the nearest one.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

void Fonts::installApplicationFont()
{
    QGuiApplication::setFont(body());
}

QFont Fonts::title() { return system(22); }
QFont Fonts::title2() { return system(17); }
QFont Fonts::title3() { return system(15); }
QFont Fonts::headline() { return system(13, QFont::DemiBold); }
QFont Fonts::body() { return system(13); }
QFont Fonts::callout() { return system(12); }
QFont Fonts::subheadline() { return system(11); }
QFont Fonts::footnote() { return system(10); }
QFont Fonts::caption() { return system(10); }
QFont Fonts::caption2() { return system(10); }

QFont Fonts::bold(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

QFont Fonts::weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}
