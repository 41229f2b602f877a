#include "ui/theme/FontWarmUp.h"

#include "ui/theme/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

FontWarmUp::FontWarmUp(QObject* parent)
    : QObject(parent)
    , m_fonts(interfaceFonts())
{
    // A timer, not posted calls: the event loop handles input and paints between two fonts.
    m_turns.setInterval(0);
    connect(&m_turns, &QTimer::timeout, this, &FontWarmUp::warmNext);
}

QList<QFont> FontWarmUp::interfaceFonts()
{
    QList<QFont> fonts;
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        for (int size = 8; size <= 24; ++size)
            fonts.append(Fonts::system(size, weight));
    }
    return fonts;
}

void FontWarmUp::start()
{
    if (!isDone())
        m_turns.start();
}

void FontWarmUp::stop()
{
    m_turns.stop();
}

void FontWarmUp::warmNext()
{
    if (isDone()) {
        m_turns.stop();
        return;
    }
    const QFont& font = m_fonts[m_next++];
    // Shaping loads the face and size; drawing fills the raster engine's glyph cache.
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;%-()/…");
    const QFontMetricsF metrics(font);
    QImage canvas(QSize(int(metrics.horizontalAdvance(sample)) + 2, int(metrics.height()) + 2),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.drawText(QPointF(1, metrics.ascent() + 1), sample);
}
