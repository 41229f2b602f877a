#pragma once

#include "ui/scan/PageBlur.h"

#include <QCoroTask>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>

class FullLibraryScanViewModel;
class ScanningOverlay;

// Holds a screen's page. While the engine scans, the page is disabled (no mouse or keyboard
// input) and covered by the scanning overlay, which shows a blurred picture of it (radius 3);
// when the scan ends both go away. The picture is blurred when the scan starts and again
// only when the page looks different: the page is looked at once a second (rendering it
// holds the window for 8-14 ms, too long to do often), never at the overlay's animation
// frames. The page is rendered here and blurred on a worker; the newest blur is shown once it
// is done. The host fills the page background with the window colour.
class ScanPageHost : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal blurRadius = 3;
    static constexpr int pageCheckMilliseconds = 1000;
    static constexpr std::chrono::milliseconds firstPictureDelay{1};

    ScanPageHost(FullLibraryScanViewModel& engine, QWidget* page, QWidget* parent = nullptr);

    QWidget* page() const { return m_page; }
    ScanningOverlay* overlay() const { return m_overlay; }
    const PageBlur& blur() const { return m_blur; }
    // Looks at the page now, not at the next check.
    void refreshBlur();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showScanState();
    QCoro::Task<> blurOffGuiThread(QImage source);

    FullLibraryScanViewModel& m_engine;
    QWidget* m_page;
    ScanningOverlay* m_overlay;
    PageBlur m_blur{blurRadius};
    QTimer m_pageCheck;
    bool m_refreshing = false;
    int m_blurRequests = 0; // a blur shows only while no later one was asked for
};
