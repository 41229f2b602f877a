#include "ui/scan/StartScanButton.h"

#include "engine/FullLibraryScanViewModel.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/theme/Fonts.h"

StartScanButton::StartScanButton(FullLibraryScanViewModel& engine, Settings& settings, QWidget* parent)
    : FilledButton(QStringLiteral("viewfinder"), QStringLiteral("Start New Scan"), parent)
    , m_engine(engine)
    , m_settings(settings)
{
    setFont(Fonts::system(13, QFont::DemiBold));
    setPadding(QMargins(14, 9, 14, 9));
    connect(this, &QAbstractButton::clicked, this, &StartScanButton::openSourceSelection);
    connect(&engine, &FullLibraryScanViewModel::isScanningChanged, this, &StartScanButton::showScanState);
    showScanState();
}

void StartScanButton::openSourceSelection()
{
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
    updateGeometry();
}
