/*
 * Assembles the home screen and keeps it in step with the engine. Engine signals schedule
 * refresh(), which builds one DashboardFigures and hands it to the start control and the cards
 * with figures, so they show the same moment. Input runs the other way: card signals lead to
 * DashboardActions, a sheet or a tab switch, and changed engine state returns through the signals.
 * A tab switch deletes this widget, so what runs from a sheet afterwards must not rely on its
 * members.
 */
#include "dashboard/DashboardView.h"

#include "dashboard/DashboardActions.h"
#include "dashboard/DashboardHeader.h"
#include "dashboard/ManageSourcesView.h"
#include "dashboard/RecentScanCard.h"
#include "dashboard/ScanSourcesCard.h"
#include "dashboard/StartScanControl.h"
#include "dashboard/StatisticsCard.h"
#include "engine/FullLibraryScanViewModel.h"
#include "ui/scan/ScanSourceSelectionView.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// m_refresh is declared after the cards, so it is built once they exist and destroyed before the
// view's other members.
DashboardView::DashboardView(const ScreenEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_header(new DashboardHeader(this))
    , m_statistics(new StatisticsCard(this))
    , m_sources(new ScanSourcesCard(this))
    , m_recent(new RecentScanCard(this))
    , m_quickActions(new QuickActionsCard(this))
    , m_refresh(this, &environment.engine, [this] { refresh(); })
{
    setObjectName(QStringLiteral("screen-dashboard"));
    // A child widget paints its palette's window colour only with this flag set.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(pal);

    // Centred and at most 1400 wide; narrower areas are filled.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(this);
    // Without an alignment the layout centres a widget that has reached its maximum: 1600 wide
    // leaves 100 on each side.
    page->setMaximumWidth(maximumPageWidth);
    outer->addWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(m_header);
    column->addWidget(m_statistics);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(16);
    lower->addWidget(m_sources, 1);
    lower->addWidget(m_recent, 1);
    lower->addWidget(m_quickActions, 1);
    column->addLayout(lower, 1);

    FullLibraryScanViewModel& engine = m_environment.engine;
    // The signals can share one loop because they have the same pointer type. A value read by
    // build() whose change raises none of them stays stale until the next of these signals.
    for (auto signal : {&FullLibraryScanViewModel::isScanningChanged, &FullLibraryScanViewModel::scannedCountChanged,
                        &FullLibraryScanViewModel::totalToScanChanged, &FullLibraryScanViewModel::peopleChanged,
                        &FullLibraryScanViewModel::folderSourcesChanged,
                        &FullLibraryScanViewModel::photosPermissionGrantedChanged,
                        &FullLibraryScanViewModel::lastScanDateChanged,
                        &FullLibraryScanViewModel::lastScanSkippedSourcesChanged,
                        &FullLibraryScanViewModel::photosLibraryEnabledChanged,
                        &FullLibraryScanViewModel::sourcesNeedingReconnectChanged,
                        &FullLibraryScanViewModel::enabledSourceLabelsChanged,
                        &FullLibraryScanViewModel::duplicateSummaryChanged, &FullLibraryScanViewModel::scanDataChanged})
        connect(&engine, signal, this, [this] { m_refresh.schedule(); });

    connect(m_header->startControl(), &QAbstractButton::clicked, this, &DashboardView::startScanTapped);
    // The tap's own engine changes merely schedule a refresh, so the card is not refilled while
    // this row reference is in use.
    connect(m_sources, &ScanSourcesCard::rowTapped, this, [this](const DashboardFigures::SourceRow& row) {
        DashboardActions::tapSourceRow(m_environment.engine, m_environment.settings, row);
    });
    connect(m_sources, &ScanSourcesCard::manageSourcesRequested, this, &DashboardView::openManageSources);
    connect(m_recent, &RecentScanCard::viewResultsRequested, this, [this] { m_environment.select(AppTab::people); });
    connect(m_quickActions, &QuickActionsCard::actionTapped, this, &DashboardView::quickAction);
    // Run directly, so the first paint already has figures.
    refresh();
}

// Defined here because converting the QPointer needs the sheet's full type, which the header only
// forward-declares.
ScanSourceSelectionView* DashboardView::sourceSelection() const
{
    return m_sourceSelection;
}

ManageSourcesView* DashboardView::manageSources() const
{
    return m_manageSources;
}

void DashboardView::refresh()
{
    m_figures = m_builder.build(m_environment.engine);
    m_header->startControl()->showScanning(m_figures.isScanning, m_figures.startTitle);
    m_statistics->showFigures(m_figures);
    m_sources->showRows(m_figures.sourceRows);
    m_recent->showFigures(m_figures);
}

void DashboardView::startScanTapped()
{
    // The QPointer turns null when the sheet is deleted, so a second tap does nothing while the
    // sheet exists, and a later one opens a new sheet.
    if (m_environment.engine.isScanning() || m_sourceSelection)
        return;
    // The start runs after this screen is gone (switching tabs deletes it): it holds only
    // what outlives the screen.
    FullLibraryScanViewModel* engine = &m_environment.engine;
    // A copy, since the member is destroyed together with the view.
    auto select = m_environment.select;
    m_sourceSelection = new ScanSourceSelectionView(
        m_environment.engine, m_environment.settings,
        [engine, select] { DashboardActions::startScanOnPeople(*engine, select); }, this);
    m_sourceSelection->open();
}

void DashboardView::openManageSources()
{
    if (m_manageSources)
        return;
    m_manageSources = new ManageSourcesView(m_environment.engine, this);
    m_manageSources->open();
}

void DashboardView::quickAction(QuickActionsCard::Action action)
{
    using Action = QuickActionsCard::Action;
    // Without a default case, compilers can warn when a new action is left out.
    switch (action) {
    case Action::findSimilarFace:
        m_environment.select(AppTab::similarFaces);
        return;
    case Action::browsePeople:
    case Action::namePeople:
        m_environment.select(AppTab::people);
        return;
    case Action::duplicatePhotos:
        m_environment.select(AppTab::duplicates);
        return;
    case Action::similarImages:
        DashboardActions::openSimilarImages(m_environment.settings, m_environment.select);
        return;
    case Action::browseLibrary:
        m_environment.select(AppTab::library);
        return;
    }
}
