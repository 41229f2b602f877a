#include "ui/scan/ScanPageHost.h"

#include "engine/FullLibraryScanViewModel.h"
#include "ui/scan/ScanningOverlay.h"
#include "ui/theme/Palette.h"
#include "platform/async/WorkerPools.h"

#include <QCoroFuture>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Blurs of page pictures, one at a time.
QThreadPool& blurPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("page-blur"), 1);
    return *pool;
}

} // namespace

ScanPageHost::ScanPageHost(FullLibraryScanViewModel& engine, QWidget* page, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_page(page)
    , m_overlay(new ScanningOverlay(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page);
    m_overlay->hide();
    m_pageCheck.setInterval(pageCheckMilliseconds);
    connect(&m_pageCheck, &QTimer::timeout, this, &ScanPageHost::refreshBlur);
    connect(&engine, &FullLibraryScanViewModel::isScanningChanged, this, &ScanPageHost::showScanState);
    showScanState();
}

void ScanPageHost::showScanState()
{
    const bool scanning = m_engine.isScanning();
    m_page->setEnabled(!scanning);
    m_overlay->setGeometry(rect());
    if (scanning) {
        // A turn later, after the window has drawn the overlay: taking the picture in the same
        // turn as that paint would hold the window for both.
        QTimer::singleShot(firstPictureDelay, this, &ScanPageHost::refreshBlur);
        m_overlay->show();
        m_overlay->raise();
        m_pageCheck.start();
    } else {
        m_pageCheck.stop();
        m_overlay->hide();
        m_overlay->setBackdrop({});
        m_blur.clear();
        ++m_blurRequests;
    }
}

void ScanPageHost::refreshBlur()
{
    // Grabbing the page delivers its pending resize events, which may come back here.
    if (m_refreshing || !m_engine.isScanning() || m_page->size().isEmpty())
        return;
    m_refreshing = true;
    QImage source = m_page->grab().toImage();
    m_refreshing = false;
    if (m_blur.wants(source))
        blurOffGuiThread(std::move(source));
}

QCoro::Task<> ScanPageHost::blurOffGuiThread(QImage source)
{
    QPointer<ScanPageHost> self(this);
    const int request = ++m_blurRequests;
    const qreal radius = m_blur.radius() * source.devicePixelRatio();
    // Held in a variable: GCC 12 destroys awaited temporaries too early.
    QFuture<QImage> blurring =
        QtConcurrent::run(&blurPool(), [source, radius] { return PageBlur::blurred(source, radius); });
    const QImage blurred = co_await blurring;
    if (!self || request != m_blurRequests || !m_engine.isScanning())
        co_return;
    m_blur.adopt(std::move(source), blurred);
    m_overlay->setBackdrop(m_blur.picture());
}

void ScanPageHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
    // Once the page has been laid out at its new size, and in a turn of its own: a call posted
    // now would run in the same turn as the window's paint.
    if (m_engine.isScanning())
        QTimer::singleShot(firstPictureDelay, this, &ScanPageHost::refreshBlur);
}

void ScanPageHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}
