#pragma once

class FullLibraryScanViewModel;
class QWidget;
class ScanBottomBar;
class ScanPageHost;
class Settings;

// The page of the People, Similar faces, Duplicates and Library screens: the screen's main
// column over the bottom bar with "Start New Scan", spacing 0, in a host that blurs and
// covers the whole while a scan runs. The host is the screen's widget.
struct ScanPage {
    ScanPageHost* host = nullptr;
    ScanBottomBar* bottomBar = nullptr;
};
ScanPage makeScanPage(FullLibraryScanViewModel& engine, Settings& settings, QWidget* mainColumn, QWidget* parent);
