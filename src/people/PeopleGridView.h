#pragma once

#include "people/PeopleListing.h"
#include "people/PersonCellState.h"
#include "ui/ScreenEnvironment.h"
#include "ui/scan/FolderSourceActions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class PeopleFilterChips;
class PeopleStatusSummary;
class QLabel;
class QStackedWidget;
class ScanPageHost;
class TapArea;
class TileGridView;

// The People screen: every person the scans found, as a grid of cards or a list, with the
// named/unnamed filter, the sort, per-person actions, a status bar with the scan summary
// and "Start New Scan", all under the scanning overlay while a scan runs. The list is
// worked out once per burst of engine changes; the view state (filter, sort, mode) lives
// as long as the screen.
class PeopleGridView : public QWidget {
    Q_OBJECT
public:
    using SortOption = PeopleSortOption;
    using FilterOption = PeopleFilterOption;

    explicit PeopleGridView(const ScreenEnvironment& environment, QWidget* parent = nullptr);

    SortOption sortOption() const { return m_sort; }
    FilterOption filterOption() const { return m_filter; }
    bool isGridView() const { return m_isGrid; }
    void setSortOption(SortOption option);
    void setFilterOption(FilterOption option);
    void setGridView(bool grid);

    // The people on screen as of the last refresh, which runs on the next event-loop turn
    // after any change.
    const PeopleListingResult& listing() const { return m_listing; }
    PersonCellState cellState(qsizetype row);

    // The person actions.
    void openPerson(const PersonRecord& person);
    void renamePerson(const PersonRecord& person);
    void exportPhotos(const PersonRecord& person);
    void mergePerson(const PersonRecord& person);
    void requestGroupDelete(const PersonRecord& person);
    void showActionsMenu(const PersonRecord& person, const QPoint& globalPosition);
    // Shows the "Export" alert for the engine's export result, when there is one this screen
    // is not showing already; OK clears it in the engine, so each result is shown once.
    void showPendingExportResult();

    // The parts tests and screenshots look at.
    ScanPageHost* pageHost() const { return m_host; }
    PeopleFilterChips* chips() const { return m_chips; }
    PeopleStatusSummary* summary() const { return m_summary; }
    TileGridView* gridView() const { return m_grid; }
    TileGridView* listView() const { return m_list; }
    QStackedWidget* peopleArea() const { return m_area; }
    QWidget* emptyState() const { return m_empty; }
    QWidget* filterEmptyState() const { return m_filterEmpty; }
    TapArea* sortButton() const { return m_sortButton; }
    QLabel* sortLabel() const { return m_sortLabel; }
    TapArea* gridModeButton() const { return m_gridButton; }
    TapArea* listModeButton() const { return m_listButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeMainColumn();
    void refresh();
    void showViewState();
    void bindCell(QWidget* cell, qsizetype row);
    QCoro::Task<> deleteGroup(PersonRecord person);
    QCoro::Task<> showExportResult(QString message);

    ScreenEnvironment m_environment;
    FullLibraryScanViewModel& m_engine;
    PeopleListing m_listingMaker;
    PeopleListingResult m_listing;
    CoalescedRefresh m_refresh;
    SortOption m_sort = SortOption::mostPhotos;
    FilterOption m_filter = FilterOption::all;
    bool m_isGrid = true;
    bool m_showingExportResult = false;

    ScanPageHost* m_host = nullptr;
    PeopleFilterChips* m_chips = nullptr;
    PeopleStatusSummary* m_summary = nullptr;
    QWidget* m_sortRow = nullptr;
    TapArea* m_sortButton = nullptr;
    QLabel* m_sortLabel = nullptr;
    TapArea* m_gridButton = nullptr;
    TapArea* m_listButton = nullptr;
    QStackedWidget* m_area = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_filterEmpty = nullptr;
    TileGridView* m_grid = nullptr;
    TileGridView* m_list = nullptr;
};
