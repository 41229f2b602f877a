#pragma once

#include <QImage>
#include <QPixmap>

class QWidget;

// A blurred picture of a page. The page is blurred again only when it looks different from
// the last picture asked for, so a caller may look often and pays for the blur once per
// change of the page. The blur itself may run anywhere; the picture is adopted when it is done.
class PageBlur {
public:
    explicit PageBlur(qreal radius);

    qreal radius() const { return m_radius; }
    // Whether the rendered page differs from the last one asked for; if so it is the one
    // asked for now, and its blur is to be made and adopted.
    bool wants(const QImage& source);
    // The blur of `source` is done: it becomes the picture.
    void adopt(QImage source, const QImage& blurred);
    void clear();
    const QPixmap& picture() const { return m_picture; }
    // How many times the picture has been blurred, for tests and benchmarks.
    int blurCount() const { return m_blurCount; }

    // A gaussian-like blur (three box passes) of a premultiplied 32-bit image with the given
    // radius in pixels; edges repeat the outermost pixels, so borders do not darken.
    static QImage blurred(QImage image, qreal radius);

private:
    qreal m_radius;
    QImage m_asked;
    QPixmap m_picture;
    int m_blurCount = 0;
};
