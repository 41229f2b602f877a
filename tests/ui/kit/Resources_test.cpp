/*
 * Checks the icons and pictures against the source tree. Symbol names come from icons.map and the
 * bundled pictures from resources.qrc, both read from the source directory, while Icons and
 * Artwork do the drawing. A pixmap that merely exists is not enough: opaque pixels are counted
 * too, which catches a picture that loads but comes out blank.
 */
#include "ui/kit/Artwork.h"
#include "ui/theme/Icons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>

namespace {

QString sourceFile(const QString& relative)
{
    return QStringLiteral(TRELVANE_SOURCE_DIR "/") + relative;
}

// Returns the first word of each line that is neither blank nor a # comment. A file that can't be
// opened gives an empty list, which the caller's size check turns into a failure.
QStringList mappedSymbols()
{
    QFile map(sourceFile(QStringLiteral("resources/icons.map")));
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList symbols;
    while (!map.atEnd()) {
        // Trimming comes first, so an indented # line is still skipped and the first part of the
        // split can't be empty.
        const QString line = QString::fromUtf8(map.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        symbols.append(line.split(QRegularExpression(QStringLiteral("\\s+"))).first());
    }
    return symbols;
}

int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

} // namespace

TEST(IconMap, everySymbolIsNamedOnceAndDrawsFromAnInstalledSvg)
{
    const QStringList symbols = mappedSymbols();
    ASSERT_GT(symbols.size(), 50);
    // The set drops repeats, so its size falls below the list's when a symbol appears twice.
    EXPECT_EQ(QSet<QString>(symbols.begin(), symbols.end()).size(), symbols.size()) << "a symbol is mapped twice";
    for (const QString& symbol : symbols) {
        SCOPED_TRACE(symbol.toStdString());
        ASSERT_TRUE(Icons::exists(symbol));
        EXPECT_TRUE(QSvgRenderer(Icons::directory() + u'/' + symbol + QStringLiteral(".svg")).isValid());
        EXPECT_GT(opaquePixels(Icons::pixmap(symbol, 24, Qt::black).toImage()), 10);
    }
}

TEST(Artwork, everyNamedPictureIsInTheResourcesAndDraws)
{
    QFile qrc(sourceFile(QStringLiteral("resources/resources.qrc")));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QString listed = QString::fromUtf8(qrc.readAll());
    for (const char16_t* raw : {u"gallery", u"doc", u"home_d", u"external", u"headerbg.png"}) {
        const QString name = QString::fromUtf16(raw);
        SCOPED_TRACE(name.toStdString());
        const QString file = Artwork::fileName(name);
        EXPECT_TRUE(listed.contains(QStringLiteral("<file>images/") + file + QStringLiteral("</file>")));
        EXPECT_EQ(Artwork::resourcePath(name), QStringLiteral(":/images/") + file);
        const QPixmap drawn = Artwork::render(sourceFile(QStringLiteral("resources/images/") + file), QSize(36, 36), 2.0);
        ASSERT_FALSE(drawn.isNull());
        // Fitted within the box at twice the resolution, aspect ratio kept.
        EXPECT_LE(drawn.width(), 72);
        EXPECT_LE(drawn.height(), 72);
        // One side must reach 36 × 2.0 = 72, so a small picture left unscaled inside the box
        // fails.
        EXPECT_TRUE(drawn.width() == 72 || drawn.height() == 72);
        EXPECT_GT(opaquePixels(drawn.toImage()), 500);
    }
}

TEST(Artwork, aMissingPictureIsANullPixmap)
{
    EXPECT_TRUE(Artwork::render(sourceFile(QStringLiteral("resources/images/none.svg")), QSize(20, 20)).isNull());
    EXPECT_TRUE(Artwork::render(sourceFile(QStringLiteral("resources/images/none.png")), QSize(20, 20)).isNull());
    // The name is a known one, so the empty size alone must make this null.
    EXPECT_TRUE(Artwork::pixmap(QStringLiteral("gallery"), QSize(0, 0)).isNull());
}
