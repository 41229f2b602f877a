#pragma once

#include <QProxyStyle>

// The application's style: its base (Fusion) with scroll bars that read the right way round.
// Fusion draws the handle lighter than its outlined groove, so the long groove reads as the
// handle; here the groove is a flat light track and the handle a darker rounded bar, darker
// still under the mouse and while dragged, as desktop themes draw them. Every part keeps the
// base style's place and size, so scrolling and clicking are unchanged.
class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of `base`.
    explicit ScrollBarStyle(QStyle* base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The colours, so tests can tell the parts apart.
    static QColor grooveColor();
    static QColor handleColor(bool enabled, bool hovered, bool pressed);
};
