/*
 * Ties one button to the engine's scanning state: a click opens the sheet, and the sheet's start
 * action starts the scan. The button never marks itself as busy; its look follows
 * isScanningChanged alone.
 */
#include "ui/scan/StartScanButton.h"

#include "engine/FullLibraryScanViewModel.h"
#include "ui/theme/Fonts.h"

#include <QGraphicsOpacityEffect>

StartScanButton::StartScanButton(FullLibraryScanViewModel& engine, Settings& settings, QWidget* parent)
    : GradientPill(QStringLiteral("Start New Scan"), parent)
    , m_engine(engine)
    , m_settings(settings)
{
    setSymbol(QStringLiteral("viewfinder"));
    setSymbolSize(14);
    setFont(Fonts::system(13, QFont::DemiBold));
    setPadding(QMargins(14, 9, 14, 9));
    setCornerRadius(10);
    connect(this, &QAbstractButton::clicked, this, &StartScanButton::openSourceSelection);
    connect(&engine, &FullLibraryScanViewModel::isScanningChanged, this, &StartScanButton::showScanState);
    // A scan may already be running when the button is built, and no signal would announce it.
    showScanState();
}

void StartScanButton::openSourceSelection()
{
    // This method is public, so a disabled button alone does not keep it from running during a
    // scan. m_sheet turns null by itself once the sheet is destroyed.
    if (m_engine.isScanning() || m_sheet)
        return;
    // The scan outlives the sheet and this button, so the start action holds only the engine.
    FullLibraryScanViewModel* engine = &m_engine;
    m_sheet = new ScanSourceSelectionView(m_engine, m_settings, [engine] { engine->startScan(); }, this);
    m_sheet->open();
}

void StartScanButton::showScanState()
{
    const bool scanning = m_engine.isScanning();
    setText(scanning ? QStringLiteral("Scanning...") : QStringLiteral("Start New Scan"));
    setEnabled(!scanning);
    // The two texts differ in width, so the layout has to ask for the size again.
    updateGeometry();
    if (scanning) {
        auto* dimmed = new QGraphicsOpacityEffect(this);
        dimmed->setOpacity(0.6);
        // The widget owns its effect and deletes the previous one here, as it does when given null
        // below.
        setGraphicsEffect(dimmed);
    } else {
        setGraphicsEffect(nullptr);
    }
}
