#pragma once

#include <QImage>
#include <QPixmap>

class QWidget;

// A blurred picture of a page. Refreshing renders the page and blurs it again only when it
// looks different from the last time, so a caller may refresh often and pays for the blur
// once per change of the page.
class PageBlur {
public:
    explicit PageBlur(qreal radius);

    qreal radius() const { return m_radius; }
    // Whether the picture changed.
    bool refresh(QWidget& page);
    void clear();
    const QPixmap& picture() const { return m_picture; }
    // How many times the picture has been blurred, for tests and benchmarks.
    int blurCount() const { return m_blurCount; }

    // A gaussian-like blur (three box passes) of a premultiplied 32-bit image with the given
    // radius in pixels; edges repeat the outermost pixels, so borders do not darken.
    static QImage blurred(QImage image, qreal radius);

private:
    qreal m_radius;
    QImage m_source;
    QPixmap m_picture;
    int m_blurCount = 0;
};
