/*
 * Takes a scan page through a scan and checks how its host covers and restores it: overlay and
 * blurred picture appear, the controls are locked, and the end undoes it all. The page tests start
 * an engine, build the page with makeScanPage and show its host in window. The fixture holds one
 * image request, so a scan lasts until finishScan lets it go. Blurred pictures arrive later than
 * the scan's start and are awaited through the event loop. The overlay's card and the blur itself
 * are also tested without a page.
 */
#include "ScanControlsFixture.h"

#include "ui/scan/ScanBottomBar.h"
#include "ui/scan/ScanPage.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/scan/ScanningOverlay.h"
#include "ui/scan/StartScanButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

class ScanPageHostTest : public ScanControlsFixture {
protected:
    // A page with a text field in its main column, in a 860 × 600 host like a screen's.
    void makePage()
    {
        startEngine();
        field = new QLineEdit;
        auto* column = new QWidget;
        (new QVBoxLayout(column))->addWidget(field);
        page = makeScanPage(*engine, *settings, column, nullptr);
        // The window pointer now owns the host. The page goes on using the same host, so it must
        // not be touched after window is reset.
        window.reset(page.host);
        window->resize(860, 600);
        window->show();
        // A fatal assertion returns from the function it stands in, which is why makePage is void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    StartScanButton* button() const { return page.bottomBar->startScanButton(); }

    std::unique_ptr<QWidget> window;
    ScanPage page;
    QLineEdit* field = nullptr;
};

TEST_F(ScanPageHostTest, StartingFromTheSheetScansUnderTheOverlayAndTheEndRestoresThePage)
{
    makePage();
    EXPECT_FALSE(page.host->overlay()->isVisible());
    EXPECT_EQ(page.host->blur().blurCount(), 0);
    EXPECT_EQ(button()->text(), QStringLiteral("Start New Scan"));

    QTest::mouseClick(button(), Qt::LeftButton);
    QPointer<ScanSourceSelectionView> sheet = button()->sourceSelection();
    ASSERT_TRUE(sheet);
    QTest::keyClick(sheet, Qt::Key_Return);
    // The held photo keeps the scan from ending before the checks below have run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->isScanning(); }));

    EXPECT_TRUE(page.host->overlay()->isVisible());
    EXPECT_EQ(page.host->overlay()->geometry(), page.host->rect()) << "the backdrop covers the bottom bar too";
    EXPECT_EQ(page.host->blur().radius(), 3);
    // Blurred off the GUI thread and shown once done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.host->blur().blurCount() == 1; }));
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(button()->text(), QStringLiteral("Scanning..."));
    // The keys are sent straight to the field, without regard to focus; being disabled is what
    // makes it drop them.
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_TRUE(field->text().isEmpty());

    ASSERT_TRUE(finishScan());
    EXPECT_FALSE(page.host->overlay()->isVisible());
    EXPECT_TRUE(page.host->blur().picture().isNull());
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(button()->text(), QStringLiteral("Start New Scan"));
}

TEST_F(ScanPageHostTest, WhileScanningTheButtonOpensNoSheet)
{
    makePage();
    engine->startScan();
    ASSERT_TRUE(engine->isScanning());
    // A disabled button ignores the mouse by itself, so the direct call is what tests that
    // openSourceSelection refuses during a scan.
    button()->openSourceSelection();
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(button()->sourceSelection(), nullptr);
    EXPECT_TRUE(finishScan());
}

TEST_F(ScanPageHostTest, APageBuiltWhileAScanRunsOpensUnderTheOverlay)
{
    startEngine();
    engine->startScan();
    ASSERT_TRUE(engine->isScanning());
    // Built and shown in one go, as a tab switch during a scan does: the first picture is
    // taken before the page has ever been laid out.
    page = makeScanPage(*engine, *settings, new QLabel(QStringLiteral("page")), nullptr);
    window.reset(page.host);
    window->resize(860, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(page.host->overlay()->isVisible());
    EXPECT_EQ(page.host->overlay()->geometry(), page.host->rect());
    // An early picture may have another size, so the wait is for one that matches the shown page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.host->blur().picture().size() == QSize(860, 600); }));
    EXPECT_TRUE(finishScan());
}

TEST_F(ScanPageHostTest, CancelStartsNothing)
{
    makePage();
    QTest::mouseClick(button(), Qt::LeftButton);
    // QPointer turns null when the sheet is destroyed, so the wait below can watch for that
    // without reading freed memory.
    QPointer<ScanSourceSelectionView> sheet = button()->sourceSelection();
    ASSERT_TRUE(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
    EXPECT_EQ(button()->sourceSelection(), nullptr);
    // One turn of the event loop lets a start that was queued by mistake run before the checks.
    QTest::qWait(0);
    EXPECT_FALSE(engine->isScanning());
    // Without a fetch, no scan can have started and ended unnoticed either.
    EXPECT_EQ(library->fetchRequests.size(), 0u);
}

TEST_F(ScanPageHostTest, TheBlurIsMadeOncePerPageChangeNotPerOverlayRepaint)
{
    makePage();
    engine->startScan();
    ASSERT_TRUE(engine->isScanning());
    const PageBlur& blur = page.host->blur();
    ASSERT_TRUE(QTest::qWaitFor([&] { return blur.blurCount() >= 1; }));
    // The bottom bar's new "Scanning..." layout lands after the first picture.
    QTest::qWait(2 * ScanPageHost::pageCheckMilliseconds);
    // How many blurs came before this depends on timing, so the later checks compare with this
    // count and not with a fixed number.
    const int settled = blur.blurCount();

    // Animation frames of the overlay and checks of an unchanged page blur nothing.
    for (int frame = 0; frame < 5; ++frame) {
        page.host->overlay()->repaint();
        page.host->refreshBlur();
    }
    QTest::qWait(2 * ScanPageHost::pageCheckMilliseconds);
    EXPECT_EQ(blur.blurCount(), settled);

    // A change of the page is picked up by the next check, once.
    field->setText(QStringLiteral("changed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return blur.blurCount() == settled + 1; }));
    // Two more check periods would show a change that is blurred again at each check.
    QTest::qWait(2 * ScanPageHost::pageCheckMilliseconds);
    EXPECT_EQ(blur.blurCount(), settled + 1);
    EXPECT_TRUE(finishScan());
}

TEST_F(ScanPageHostTest, TheOverlayCardStaysWithinItsWidthOnAWidePage)
{
    ScanningOverlay overlay;
    overlay.resize(1600, 900);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    EXPECT_LE(overlay.card()->width(), ScanningOverlay::maximumCardWidth);
    EXPECT_EQ(overlay.card()->geometry().center().x(), overlay.rect().center().x());
}

TEST(PageBlur, BlurSoftensEdgesAndKeepsFlatAreasAndBorders)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Columns 0 to 19 stay white and 20 to 39 turn black. The temporary painter ends with this
    // statement, before the image is read.
    QPainter(&image).fillRect(QRect(20, 0, 20, 20), Qt::black);
    const QImage blurred = PageBlur::blurred(image, 3);
    // Flat parts and the image's own borders stay as they were.
    EXPECT_EQ(blurred.pixel(0, 0), qRgb(255, 255, 255));
    // A blur that took pixels beyond the image as transparent would change these corners.
    EXPECT_EQ(blurred.pixel(39, 19), qRgb(0, 0, 0));
    // The edge between them becomes a ramp.
    const int left = qRed(blurred.pixel(19, 10)), right = qRed(blurred.pixel(20, 10));
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 255);
    EXPECT_GT(right, 0);
    // The ramp must fall from white toward black, so the column on the black side is the darker
    // one.
    EXPECT_LT(right, left);
    EXPECT_EQ(PageBlur::blurred(image, 0), image);
}

} // namespace
