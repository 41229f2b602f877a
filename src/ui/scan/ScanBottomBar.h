#pragma once

#include <QWidget>

class FullLibraryScanViewModel;
class QHBoxLayout;
class Settings;
class StartScanButton;

// The bottom bar of a page: the screen's own items at the leading end, then a flexible
// space and "Start New Scan" at the trailing end, on the card colour with a 1-pixel border
// line along its top edge.
class ScanBottomBar : public QWidget {
    Q_OBJECT
public:
    ScanBottomBar(FullLibraryScanViewModel& engine, Settings& settings, QWidget* parent = nullptr);

    // Items the screen puts before the flexible space, in order.
    void addLeadingWidget(QWidget* widget);
    StartScanButton* startScanButton() const { return m_start; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    int m_leadingCount = 0;
    StartScanButton* m_start;
};
