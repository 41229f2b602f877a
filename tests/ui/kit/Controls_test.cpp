/*
 * Exercises three painted controls, a switch, a gradient text and a gradient pill, with synthetic
 * clicks and keys and by looking at the pixels of grabbed images. Gradient and tint are recognised
 * by colour ranges, since blended edges and the run of the gradient give no single value, while a
 * flat fill is compared exactly.
 */
#include "ui/kit/GradientPill.h"
#include "ui/kit/GradientText.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/theme/Palette.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

bool isAccentLike(const QColor& pixel)
{
    // The gradient runs between two violets: strong blue, some red, little green.
    return pixel.alpha() > 200 && pixel.blue() > 200 && pixel.green() < 120 && pixel.red() > 60;
}

// `match` is a plain function pointer, so a lambda passed here can't capture anything.
int countPixels(const QImage& image, bool (*match)(const QColor&))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

} // namespace

TEST(SwitchToggle, asksForTheOtherStateAndChangesOnlyWhenItsOwnerSaysSo)
{
    QWidget window;
    auto* toggle = new SwitchToggle(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy requests(toggle, &SwitchToggle::toggleRequested);

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    // The signal carries the state asked for, not the current one: true while off, false while on.
    // takeFirst() also empties the spy, so the next count starts from zero.
    EXPECT_TRUE(requests.takeFirst().at(0).toBool());
    EXPECT_FALSE(toggle->isOn()); // the owner has not answered

    toggle->setOn(true);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests.takeFirst().at(0).toBool());
    EXPECT_TRUE(toggle->isOn());

    // A press dragged off the switch before release asks for nothing.
    QTest::mousePress(toggle, Qt::LeftButton);
    // The switch's own top left corner is (0, 0), so this point lies outside it.
    QTest::mouseRelease(toggle, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(requests.size(), 0);
    // Other keys are not requests either.
    QTest::keyClick(toggle, Qt::Key_A);
    EXPECT_EQ(requests.size(), 0);
}

TEST(SwitchToggle, showsItsTintOnlyWhileOn)
{
    SwitchToggle toggle;
    // The switch is never shown and no layout sizes it, so it gets its size by hand; grab()
    // renders it all the same.
    toggle.resize(toggle.sizeHint());
    toggle.setTint(QColor(255, 0, 0));
    auto red = [](const QColor& p) { return p.alpha() > 200 && p.red() > 200 && p.green() < 60 && p.blue() < 60; };
    EXPECT_EQ(countPixels(toggle.grab().toImage(), red), 0);
    toggle.setOn(true);
    // Grabbed right after setOn() with no wait between, so the tint has to be there at once.
    EXPECT_GT(countPixels(toggle.grab().toImage(), red), 50);
}

TEST(GradientText, fillsItsGlyphsWithTheAccentGradientAndSizesToTheText)
{
    GradientText text(QStringLiteral("AI"));
    QFont font = text.font();
    font.setPixelSize(24);
    font.setBold(true);
    text.setFont(font);
    const QSize two = text.sizeHint();
    text.setText(QStringLiteral("AIAI"));
    EXPECT_GT(text.sizeHint().width(), two.width());
    // 24 is the pixel size set on the font above.
    EXPECT_GE(text.sizeHint().height(), 24);

    text.resize(text.sizeHint());
    const QImage image = text.grab().toImage();
    EXPECT_GT(countPixels(image, isAccentLike), 30);
    // Glyphs only: no background shape, so the corners stay clear.
    EXPECT_FALSE(isAccentLike(image.pixelColor(0, 0)));
}

TEST(GradientPill, isAButtonOnTheGradientUnlessGivenAFill)
{
    QWidget window;
    auto* pill = new GradientPill(QStringLiteral("Save"), &window);
    pill->setSymbol(QStringLiteral("checkmark"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    pill->resize(pill->sizeHint());

    const int withSymbol = pill->sizeHint().width();
    pill->setSymbol({});
    EXPECT_LT(pill->sizeHint().width(), withSymbol);

    const QImage gradient = pill->grab().toImage();
    // Row 2 samples the body near its top edge; in the middle of the pill a glyph of the label
    // could be hit instead.
    EXPECT_TRUE(isAccentLike(gradient.pixelColor(gradient.width() / 2, 2)));
    EXPECT_FALSE(isAccentLike(gradient.pixelColor(0, 0))); // capsule corner

    pill->setFill(QColor(128, 128, 128));
    const QImage grey = pill->grab().toImage();
    EXPECT_EQ(grey.pixelColor(grey.width() / 2, 2).rgb(), QColor(128, 128, 128).rgb());

    // The body is drawn once and reused: a press, its release and a new shape still show.
    const QPoint middle(grey.width() / 2, 2);
    pill->setDown(true);
    // Pressed has to be darker than the fill, whose red is 128.
    EXPECT_LT(pill->grab().toImage().pixelColor(middle).red(), 128);
    pill->setDown(false);
    EXPECT_EQ(pill->grab().toImage().pixelColor(middle).rgb(), QColor(128, 128, 128).rgb());
    pill->setCornerRadius(0);
    // The same corner pixel that the capsule shape left clear now belongs to the body.
    EXPECT_EQ(pill->grab().toImage().pixelColor(0, 0).rgb(), QColor(128, 128, 128).rgb());

    // Made only now, so the setDown() calls above can't count; one mouse click and one Space make
    // the two expected.
    QSignalSpy clicks(pill, &GradientPill::clicked);
    QTest::mouseClick(pill, Qt::LeftButton);
    pill->setFocus();
    QTest::keyClick(pill, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 2);
}
