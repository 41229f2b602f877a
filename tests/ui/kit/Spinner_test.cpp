/*
 * Checks that a spinner animates just while it is really visible, that its sizes are ordered and
 * that it draws in the color it is given; the system palette is checked for duplicates as well.
 * Visibility is tested with a shown window, since a child's state depends on its ancestors.
 */
#include "ui/kit/Spinner.h"
#include "ui/kit/SystemColors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QTest>

TEST(Spinner, animatesOnlyWhileShown)
{
    QWidget window;
    auto* spinner = new Spinner(Spinner::Size::regular, &window);
    EXPECT_FALSE(spinner->isAnimating()); // never shown yet
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window shows its children, so the spinner starts without a call of its own.
    EXPECT_TRUE(spinner->isAnimating());

    spinner->hide();
    EXPECT_FALSE(spinner->isAnimating());
    spinner->show();
    EXPECT_TRUE(spinner->isAnimating());

    // Hiding an ancestor stops it too.
    window.hide();
    EXPECT_FALSE(spinner->isAnimating());
}

TEST(Spinner, sizesGrowAndTheSpokesAreDrawnInItsColor)
{
    EXPECT_LT(Spinner::side(Spinner::Size::small), Spinner::side(Spinner::Size::regular));
    EXPECT_LT(Spinner::side(Spinner::Size::regular), Spinner::side(Spinner::Size::large));

    Spinner spinner(Spinner::Size::large);
    EXPECT_EQ(spinner.size(), QSize(48, 48));
    spinner.setColor(QColor(255, 0, 0));
    const QImage image = spinner.grab().toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Antialiased edges blend the color, so nearly opaque, nearly pure red counts instead
            // of an exact match.
            if (pixel.alpha() > 200 && pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60)
                ++painted;
        }
    EXPECT_GT(painted, 20);
}

TEST(SystemColors, areElevenDistinctOpaqueColors)
{
    const QList<QColor> colors{SystemColors::blue(), SystemColors::green(), SystemColors::orange(),
                               SystemColors::red(), SystemColors::purple(), SystemColors::pink(),
                               SystemColors::teal(), SystemColors::yellow(), SystemColors::gray(),
                               SystemColors::indigo(), SystemColors::mint()};
    QSet<QRgb> distinct;
    for (const QColor& color : colors) {
        EXPECT_TRUE(color.isValid());
        EXPECT_EQ(color.alpha(), 255);
        distinct.insert(color.rgba());
    }
    // Two equal colors would share one entry and leave the set smaller than the list.
    EXPECT_EQ(distinct.size(), colors.size());
}
