#pragma once

#include "ui/kit/GradientPill.h"
#include "ui/scan/ScanSourceSelectionView.h"

#include <QPointer>

class FullLibraryScanViewModel;
class Settings;

// "Start New Scan" of the page bottom bars: opens the scan-source selection sheet and, when
// the user starts there, starts the engine's scan without changing the screen. While a scan
// runs it reads "Scanning...", is drawn at 60 % and does nothing.
class StartScanButton : public GradientPill {
    Q_OBJECT
public:
    StartScanButton(FullLibraryScanViewModel& engine, Settings& settings, QWidget* parent = nullptr);

    // The sheet while it is up, else null.
    ScanSourceSelectionView* sourceSelection() const { return m_sheet; }
    void openSourceSelection();

private:
    void showScanState();

    FullLibraryScanViewModel& m_engine;
    Settings& m_settings;
    QPointer<ScanSourceSelectionView> m_sheet;
};
