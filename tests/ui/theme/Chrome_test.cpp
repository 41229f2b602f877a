#include "ui/theme/CardBackground.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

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
    QFile map(QStringLiteral(TRELVANE_SOURCE_DIR "/resources/icons.map"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly | QIODevice::Text));
    int count = 0;
    while (!map.atEnd()) {
        const QString line = QString::fromUtf8(map.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString symbol = line.split(QRegularExpression(QStringLiteral("\\s+"))).first();
        EXPECT_TRUE(Icons::exists(symbol)) << symbol.toStdString();
        ++count;
    }
    EXPECT_GT(count, 10);
}

TEST(Icons, areTintedToTheAskedColour)
{
    const QImage image = Icons::pixmap(QStringLiteral("gearshape"), 24, Palette::accent()).toImage();
    ASSERT_EQ(image.size(), QSize(24, 24));
    EXPECT_GT(alphaSum(image), 255 * 20);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255) {
                ASSERT_EQ(QColor(image.pixel(x, y)).rgb(), Palette::accent().rgb());
            }
        }
    }
}

TEST(Icons, unknownSymbolIsBlankNotACrash)
{
    const QImage image = Icons::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(alphaSum(image), 0);
}

TEST(Fonts, textStylesAreInterInPixels)
{
    const QFont font = Fonts::title3();
    EXPECT_EQ(font.pixelSize(), 15);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
    EXPECT_EQ(Fonts::bold(Fonts::caption()).weight(), QFont::Bold);
}

// A red child under the card effect: the corners are cut along the rounded shape, the
// border is drawn over the content and the shadow falls below the card.
TEST(CardBackground, clipsContentAndCastsAShadowBelow)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::white);
    page.setPalette(pal);
    page.resize(200, 200);
    QWidget card(&page);
    card.setGeometry(50, 50, 100, 80);
    card.setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    card.setPalette(red);
    card.setGraphicsEffect(new CardBackground);
    page.show();

    const QImage shot = page.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(100, 90)).rgb(), QColor(Qt::red).rgb());
    EXPECT_NE(QColor(shot.pixel(51, 51)).rgb(), QColor(Qt::red).rgb()) << "corner not clipped";
    EXPECT_NE(QColor(shot.pixel(100, 50)).rgb(), QColor(Qt::red).rgb()) << "no border over the top edge";
    const QColor below = shot.pixel(100, 136);
    const QColor above = shot.pixel(100, 44);
    EXPECT_LT(below.lightness(), 255) << "no shadow below";
    EXPECT_LT(below.lightness(), above.lightness()) << "the shadow falls downwards";
}

} // namespace
