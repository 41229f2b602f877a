#pragma once

#include "dashboard/DashboardFigures.h"
#include "dashboard/QuickActionsCard.h"
#include "ui/scan/FolderSourceActions.h"
#include "ui/ScreenEnvironment.h"

#include <QPointer>
#include <QWidget>

class DashboardHeader;
class ManageSourcesView;
class RecentScanCard;
class ScanSourceSelectionView;
class ScanSourcesCard;
class StatisticsCard;

// The home screen: the header with the start control, the statistics row, and the sources,
// recent-scan and quick-action cards. It owns nothing but its open sheets: every figure is
// computed from the engine once per refresh (engine signals are coalesced into one refresh
// per event-loop turn), and every action goes through the engine, the settings or `select`.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumPageWidth = 1400;

    DashboardView(const ScreenEnvironment& environment, QWidget* parent = nullptr);

    const DashboardFigures& figures() const { return m_figures; }
    DashboardHeader* header() const { return m_header; }
    StatisticsCard* statistics() const { return m_statistics; }
    ScanSourcesCard* sourcesCard() const { return m_sources; }
    RecentScanCard* recentScanCard() const { return m_recent; }
    QuickActionsCard* quickActionsCard() const { return m_quickActions; }
    // The sheets while they are up, else null.
    ScanSourceSelectionView* sourceSelection() const;
    ManageSourcesView* manageSources() const;

private:
    void refresh();
    void startScanTapped();
    void openManageSources();
    void quickAction(QuickActionsCard::Action action);

    ScreenEnvironment m_environment;
    DashboardFiguresBuilder m_builder;
    DashboardFigures m_figures;
    DashboardHeader* m_header;
    StatisticsCard* m_statistics;
    ScanSourcesCard* m_sources;
    RecentScanCard* m_recent;
    QuickActionsCard* m_quickActions;
    QPointer<ScanSourceSelectionView> m_sourceSelection;
    QPointer<ManageSourcesView> m_manageSources;
    CoalescedRefresh m_refresh;
};
