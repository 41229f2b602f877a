/*
 * Checks the visual pieces of the theme by rendering them into images and reading pixels back, so
 * most expectations concern what is painted and not only what a getter returns. The shadow tests
 * compare two routes to the same picture, a shortened one and a plain reference one, and take the
 * largest difference between them. The widget tests grab a live widget and probe chosen points of
 * its geometry. A sum of alpha values tells a drawn image from a blank one, which keeps
 * comparisons from passing on two empty pictures.
 */
#include "ui/theme/CardBackground.h"
#include "ui/theme/FontWarmUp.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ScrollBarStyle.h"
#include "ui/theme/Shadow.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Adds up the alpha of each pixel, 0 to 255 apiece, so zero means fully transparent. An int holds
// about 8.4 million opaque pixels, well above the largest picture here, roughly 3.1 million pixels
// for the 900x640 card at scale 2.
int alphaSum(const QImage& image)
{
    int sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST(Icons, everyMappedSymbolHasAnIcon)
{
    // The path is joined at compile time from a macro holding the source directory, so the test
    // does not depend on the working directory.
    QFile map(QStringLiteral(TRELVANE_SOURCE_DIR "/resources/icons.map"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly | QIODevice::Text));
    int count = 0;
    while (!map.atEnd()) {
        const QString line = QString::fromUtf8(map.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The symbol is the first column. The line was trimmed before the split, otherwise leading
        // blanks would give an empty first part.
        const QString symbol = line.split(QRegularExpression(QStringLiteral("\\s+"))).first();
        EXPECT_TRUE(Icons::exists(symbol)) << symbol.toStdString();
        ++count;
    }
    // Without a minimum count, an empty map would pass with nothing checked.
    EXPECT_GT(count, 10);
}

TEST(Icons, areTintedToTheAskedColour)
{
    const QImage image = Icons::pixmap(QStringLiteral("gearshape"), 24, Palette::accent()).toImage();
    ASSERT_EQ(image.size(), QSize(24, 24));
    // Asks for as much ink as twenty opaque pixels, 5100 in all. A blank image would otherwise
    // pass the loop below, which looks at opaque pixels only.
    EXPECT_GT(alphaSum(image), 255 * 20);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Partly covered edge pixels are left out, because their colour can be rounded when it
            // is stored multiplied by alpha.
            if (qAlpha(image.pixel(x, y)) == 255) {
                ASSERT_EQ(QColor(image.pixel(x, y)).rgb(), Palette::accent().rgb());
            }
        }
    }
}

TEST(Icons, unknownSymbolIsBlankNotACrash)
{
    // An unknown name still yields a pixmap of the asked size, so a caller's layout does not
    // change; it is merely transparent.
    const QImage image = Icons::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(alphaSum(image), 0);
}

TEST(Fonts, textStylesAreInterInPixels)
{
    const QFont font = Fonts::title3();
    EXPECT_EQ(font.pixelSize(), 15);
    // QFontInfo reports the font that was really matched, so this fails when Inter is not
    // available and another family stands in, even though the QFont itself still names Inter.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
    EXPECT_EQ(Fonts::bold(Fonts::caption()).weight(), QFont::Bold);
}

// A red child under the card effect: the corners are cut along the rounded shape, the
// border is drawn over the content and the shadow falls below the card.
// One font a turn: the window answers between two of them, and the walk ends by itself.
TEST(FontWarmUp, walksTheInterfaceFontsOneATurnUntilDone)
{
    const QList<QFont> fonts = FontWarmUp::interfaceFonts();
    // With a single font the walk could be over after one turn, and the second isDone check below
    // would mean nothing.
    ASSERT_GT(fonts.size(), 1);
    for (const QFont& font : fonts)
        EXPECT_EQ(font.family(), QString::fromLatin1(Fonts::family));
    FontWarmUp warmUp;
    warmUp.start();
    EXPECT_FALSE(warmUp.isDone()) << "nothing is loaded before the event loop runs";
    QCoreApplication::processEvents();
    EXPECT_FALSE(warmUp.isDone()) << "one turn warms one font, not all";
    // Keeps the event loop turning until the walk has ended, or fails at the wait's timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return warmUp.isDone(); }));
}

// Large shadows are blurred without their middle; the picture must not change by a level.
TEST(Shadow, aLargeShapesMaskMatchesBlurringEveryPixel)
{
    struct Case {
        QSizeF shape;
        qreal corner, radius, dpr;
    };
    const Case cases[] = {
        {{900, 640}, 24, 30, 1.0},   // a content card
        {{900, 640}, 24, 30, 2.0},
        {{333.5, 120.25}, 12, 8, 1.5}, // fractional sizes at a fractional scale
        {{600, 18}, 16, 6, 1.0},     // too short for its corners: only the width repeats
        {{40, 40}, 8, 4, 1.0},       // too small to leave anything out
    };
    for (const Case& c : cases) {
        const QImage fast = Shadow::alphaMask(c.shape, c.corner, c.radius, c.dpr, true);
        const QImage reference = Shadow::alphaMask(c.shape, c.corner, c.radius, c.dpr, false);
        // Has to stop the test on a mismatch, since the loop below reads the reference with the
        // bounds of the fast mask.
        ASSERT_EQ(fast.size(), reference.size());
        int worst = 0;
        // The masks hold one byte per pixel, so the scan line is indexed by x directly.
        for (int y = 0; y < fast.height(); ++y)
            for (int x = 0; x < fast.width(); ++x)
                worst = std::max(worst, std::abs(int(fast.constScanLine(y)[x]) - int(reference.constScanLine(y)[x])));
        EXPECT_LE(worst, 1) << c.shape.width() << "x" << c.shape.height() << " at " << c.dpr;
        // Two empty masks would match perfectly, so the reference must contain something. It is
        // converted first because alphaSum reads the alpha of ARGB pixels.
        EXPECT_GT(alphaSum(reference.convertToFormat(QImage::Format_ARGB32)), 0);
    }
}

// The shadow painted from its small patch must be the whole blurred picture, drawn in place.
TEST(Shadow, paintingFromThePatchMatchesTheWholePicture)
{
    struct Case {
        QSizeF shape;
        qreal corner, dpr;
        // Painted in this order, a later shadow over an earlier one.
        std::vector<ShadowStyle> styles;
    };
    const QColor faint = QColor(15, 23, 42, 13);
    const Case cases[] = {
        {{900, 640}, 16, 1.0, {{faint, 15, {0, 6}}, {QColor(15, 23, 42, 10), 1.5, {0, 1}}}}, // a content card
        {{900, 640}, 16, 2.0, {{faint, 15, {0, 6}}}},
        {{333.5, 120.25}, 12, 1.5, {{QColor(0, 0, 0, 51), 8, {0, 0}}}},
        {{600, 18}, 16, 1.0, {{QColor(0, 0, 0, 80), 6, {0, 2}}}}, // only the width repeats
        {{40, 40}, 8, 1.0, {{QColor(0, 0, 0, 80), 4, {0, 0}}}},   // too small to leave anything out
    };
    // A fractional position makes the rounding to device pixels part of the comparison.
    const QPointF at(60.25, 60.5);
    for (const Case& c : cases) {
        // The 120 extra logical pixels leave room for the blur on all sides. The widest one
        // reaches 23.5 pixels past the shape and is moved down by 6, so nothing is cut off at the
        // canvas edge.
        const QSize canvas = (QSizeF(c.shape.width() + 120, c.shape.height() + 120) * c.dpr).toSize();
        QImage painted(canvas, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        // Lets the painter work in logical coordinates. The expected image keeps a ratio of 1, so
        // its positions are multiplied by the scale by hand.
        painted.setDevicePixelRatio(c.dpr);
        {
            // The block ends the painter before the image's pixels are read.
            QPainter painter(&painted);
            Shadow::paint(painter, QRectF(at, c.shape), c.corner, {c.styles.data(), c.styles.size()});
        }
        QImage expected(canvas, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            for (const ShadowStyle& style : c.styles) {
                const QImage alpha = Shadow::alphaMask(c.shape, c.corner, style.radius, c.dpr, false);
                QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
                tinted.fill(style.color);
                QPainter tint(&tinted);
                // Keeps the flat colour only in proportion to the mask: a colour of alpha 13 stays
                // 13 where the mask is 255 and falls to about 7 where it is 128.
                tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                tint.drawImage(0, 0, alpha);
                tint.end();
                // The margin of the mask around the shape, in logical pixels. For radius 15 it is
                // 23.5, so with offset (0, 6) at scale 1 the origin is (36.75, 43), rounded to
                // (37, 43).
                const qreal pad = style.radius * 1.5 + 1;
                const QPointF origin = (at + style.offset - QPointF(pad, pad)) * c.dpr;
                painter.drawImage(QPoint(qRound(origin.x()), qRound(origin.y())), tinted);
            }
        }
        int worst = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            // The format stores one 32-bit value per pixel, already multiplied by alpha, so the
            // values are compared as stored.
            const auto* a = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            for (int x = 0; x < canvas.width(); ++x) {
                worst = std::max({worst, std::abs(qAlpha(a[x]) - qAlpha(b[x])), std::abs(qRed(a[x]) - qRed(b[x])),
                                  std::abs(qBlue(a[x]) - qBlue(b[x]))});
            }
        }
        EXPECT_LE(worst, 1) << c.shape.width() << "x" << c.shape.height() << " at " << c.dpr;
        EXPECT_GT(alphaSum(expected.convertToFormat(QImage::Format_ARGB32)), 0);
    }
}

TEST(CardBackground, clipsContentAndCastsAShadowBelow)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::white);
    page.setPalette(pal);
    page.resize(200, 200);
    // Declared after its parent, so it is destroyed first and has left the parent's child list by
    // the time the page deletes its children.
    QWidget card(&page);
    // Covers columns 50 to 149 and rows 50 to 129; the probe points below are chosen from this.
    card.setGeometry(50, 50, 100, 80);
    card.setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    card.setPalette(red);
    // The widget takes ownership of the effect.
    card.setGraphicsEffect(new CardBackground);
    page.show();

    const QImage shot = page.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(100, 90)).rgb(), QColor(Qt::red).rgb());
    EXPECT_NE(QColor(shot.pixel(51, 51)).rgb(), QColor(Qt::red).rgb()) << "corner not clipped";
    EXPECT_NE(QColor(shot.pixel(100, 50)).rgb(), QColor(Qt::red).rgb()) << "no border over the top edge";
    // Row 136 lies seven below the card's last row and row 44 six above its first. The lower probe
    // is no nearer to the card, so being darker shows a downward shift.
    const QColor below = shot.pixel(100, 136);
    const QColor above = shot.pixel(100, 44);
    EXPECT_LT(below.lightness(), 255) << "no shadow below";
    EXPECT_LT(below.lightness(), above.lightness()) << "the shadow falls downwards";
}

// Read the right way round: the handle is the dark part, wherever the bar stands and
// whichever way it lies, and it darkens under the mouse and while dragged.
TEST(ScrollBarStyle, drawsTheHandleDarkerThanItsGroove)
{
    // Must outlive the bars, because setStyle on a widget does not take ownership.
    ScrollBarStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const struct {
        Qt::Orientation orientation;
        int value;
    } cases[] = {{Qt::Vertical, 0}, {Qt::Vertical, 100}, {Qt::Horizontal, 40}};
    for (const auto& c : cases) {
        // Horizontal cases are traced with a negative value, so -40 in a failure message means
        // horizontal at 40.
        SCOPED_TRACE(c.orientation == Qt::Vertical ? c.value : -c.value);
        QScrollBar bar(c.orientation);
        bar.setStyle(&style);
        bar.setRange(0, 100);
        bar.setPageStep(20);
        bar.setValue(c.value);
        bar.resize(c.orientation == Qt::Vertical ? QSize(14, 300) : QSize(300, 14));
        const QImage picture = bar.grab().toImage();

        // Filled by hand because the bar's own initStyleOption is protected. It has to repeat the
        // bar's state, or the rectangles would not match the picture.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = c.orientation;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        option.subControls = QStyle::SC_All;
        const QRect handle = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect groove = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        ASSERT_TRUE(groove.contains(handle));
        // The middle of the groove's longer free stretch, away from the handle.
        const QRect before = c.orientation == Qt::Vertical ? QRect(groove.topLeft(), QPoint(groove.right(), handle.top() - 1))
                                                           : QRect(groove.topLeft(), QPoint(handle.left() - 1, groove.bottom()));
        const QRect after = c.orientation == Qt::Vertical
                                ? QRect(QPoint(groove.left(), handle.bottom() + 1), groove.bottomRight())
                                : QRect(QPoint(handle.right() + 1, groove.top()), groove.bottomRight());
        // At value 0 the handle leaves no room before it and at 100 none after it, so the longer
        // side is the one sure to have a pixel to probe.
        const QRect free = (c.orientation == Qt::Vertical ? before.height() > after.height()
                                                          : before.width() > after.width())
                               ? before
                               : after;
        const QColor handlePixel = picture.pixelColor(handle.center());
        const QColor groovePixel = picture.pixelColor(free.center());
        EXPECT_EQ(groovePixel.rgb(), ScrollBarStyle::grooveColor().rgb());
        // The handle must be at least 60 of the 255 lightness levels darker, a contrast that can
        // be seen and not a rounding difference.
        EXPECT_LE(handlePixel.lightness() + 60, groovePixel.lightness())
            << handlePixel.name().toStdString() << " on " << groovePixel.name().toStdString();
    }
    // The second flag stands for the mouse being over the bar and the third for dragging; each
    // state must be darker than the one before.
    const QColor resting = ScrollBarStyle::handleColor(true, false, false);
    const QColor hovered = ScrollBarStyle::handleColor(true, true, false);
    const QColor dragged = ScrollBarStyle::handleColor(true, false, true);
    EXPECT_LT(hovered.lightness(), resting.lightness());
    EXPECT_LT(dragged.lightness(), hovered.lightness());
    EXPECT_LT(ScrollBarStyle::handleColor(false, false, false).lightness(), ScrollBarStyle::grooveColor().lightness());
}

} // namespace
