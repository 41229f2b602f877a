/*
 * Shows the duplicate groups as a list of cards beside a panel with the preview, the Auto Mark
 * switch and the remove button. The criterion and the switch live in the settings and are read
 * again at each use. refresh() fetches groups from the engine's cache or requests them, and runs
 * again when they land; refreshMarks() then derives the marked photos, the bytes and the visible
 * tiles. Rows are laid out from m_groups, so a change of the groups must be followed by
 * layOutRows() before rows are bound. A removal is confirmed, run by DuplicateRemoval and followed
 * by a new refresh.
 */
#include "library/duplicates/DuplicatesView.h"

#include "viewer/PhotoDetailSheet.h"
#include "viewer/PhotoReveal.h"

#include "library/duplicates/DuplicateGroupRow.h"
#include "library/duplicates/DuplicateRemoval.h"
#include "library/duplicates/DuplicateTexts.h"
#include "library/duplicates/PhotoPreviewPanel.h"
#include "platform/desktop/Presenter.h"
#include "platform/settings/StoredSettings.h"
#include "services/images/ImageSourceService.h"
#include "ui/kit/ProgressBars.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/SwitchToggle.h"
#include "library/duplicates/FilledActionButton.h"
#include "ui/scan/ScanPage.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/CardBackground.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/ReconnectBanner.h"
#include "ui/widgets/RowListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int sidePanelWidth = 300;
constexpr int panePadding = 16;

QWidget* card(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Palette::card());
    widget->setPalette(pal);
    widget->setGraphicsEffect(new CardBackground(widget));
    return widget;
}

} // namespace

DuplicatesView::DuplicatesView(const ScreenEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_engine(environment.engine),
      m_images(std::make_unique<ImageSourceService>()),
      m_removal(new DuplicateRemoval(environment.engine, RemovalGuard::pathResolver(environment.photoLibraryFolder),
                                     this))
{
    setObjectName(QStringLiteral("screen-duplicates"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 26);
    column->setSpacing(14);
    column->addWidget(makeHeader());
    column->addWidget(new ReconnectBanner(
        m_engine, [](const FolderSource& source) { return DuplicateTexts::reconnectMessage(source.name); }, this));

    auto* panes = new QHBoxLayout;
    panes->setSpacing(16);
    QWidget* groupsPane = card(this);
    auto* groupsColumn = new QVBoxLayout(groupsPane);
    groupsColumn->setContentsMargins(panePadding, panePadding, panePadding, panePadding);
    groupsColumn->setSpacing(12);
    m_list = new RowListView(groupsPane);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Heights come from m_rows, which therefore has to be rebuilt before the list asks about new
    // rows.
    m_list->setRowHeightProvider([this](int row, int) { return m_rows.height(row); });
    // Rows are built without content. Their signals carry group and photo identifiers, not row
    // numbers, so they stay right when a row is bound to another index.
    m_list->setRowFactory([this](QWidget* parent) {
        auto* row = new DuplicateGroupRow(parent);
        connect(row, &DuplicateGroupRow::expandToggled, this, &DuplicatesView::toggleExpanded);
        connect(row, &DuplicateGroupRow::selectAllRequested, this, &DuplicatesView::selectAll);
        connect(row, &DuplicateGroupRow::previewRequested, this, &DuplicatesView::preview);
        connect(row, &DuplicateGroupRow::revealRequested, this,
                [this](const QString& identifier) { revealInFinderOrPhotos(identifier, m_environment); });
        connect(row, &DuplicateGroupRow::toggleRequested, this,
                [this](const QString& groupId, const QString& identifier, bool marked) {
                    setMark(identifier, marked, groupId);
                });
        return row;
    });
    // The cast relies on the factory above making nothing but DuplicateGroupRow.
    m_list->setRowBinder([this](QWidget* row, int index) { bindRow(static_cast<DuplicateGroupRow*>(row), index); });
    m_empty = makeTextLabel(QString(), Fonts::callout(), Palette::textMuted(), groupsPane);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_grouping = new QWidget(groupsPane);
    auto* grouping = new QVBoxLayout(m_grouping);
    grouping->setContentsMargins(0, 0, 0, 0);
    grouping->setSpacing(10);
    grouping->addStretch(1);
    grouping->addWidget(new Spinner(Spinner::Size::regular, m_grouping), 0, Qt::AlignHCenter);
    QLabel* groupingLabel =
        makeTextLabel(DuplicateTexts::groupingText(), Fonts::callout(), Palette::textMuted(), m_grouping);
    groupingLabel->setAlignment(Qt::AlignCenter);
    grouping->addWidget(groupingLabel);
    grouping->addStretch(1);
    m_grouping->hide();
    // List, empty text and spinner share this space with equal stretch; showPane() leaves one of
    // them visible.
    groupsColumn->addWidget(m_list, 1);
    groupsColumn->addWidget(m_empty, 1);
    groupsColumn->addWidget(m_grouping, 1);
    panes->addWidget(groupsPane, 1);
    panes->addWidget(makeSidePanel());
    column->addLayout(panes, 1);

    // Every change of the scan data, the visible sources or the cached groups refreshes once.
    for (auto signal : {&FullLibraryScanViewModel::scanDataChanged, &FullLibraryScanViewModel::enabledSourceLabelsChanged,
                        &FullLibraryScanViewModel::duplicateSummaryChanged,
                        &FullLibraryScanViewModel::duplicateGroupsCached})
        connect(&m_engine, signal, this, &DuplicatesView::scheduleRefresh);
    // Makes up for a refresh that was put off during the scan. The exchange reads and clears the
    // flag in one step, so the end of a scan without changes refreshes nothing.
    connect(&m_engine, &FullLibraryScanViewModel::isScanningChanged, this, [this] {
        if (!m_engine.isScanning() && std::exchange(m_refreshDeferred, false))
            scheduleRefresh();
    });
    connect(&m_engine, &FullLibraryScanViewModel::photoRenamed, this,
            [this](const FullLibraryScanViewModel::RenameEvent& event) {
                handleRename(event.oldIdentifier, event.newIdentifier);
            });
    // Both signals lead to the same method, because the start and end of a removal change the
    // visibility of the block and its progress changes the bar.
    connect(m_removal, &DuplicateRemoval::progressChanged, this, &DuplicatesView::showProgress);
    connect(m_removal, &DuplicateRemoval::isRemovingChanged, this, &DuplicatesView::showProgress);
    connect(m_removal, &DuplicateRemoval::finished, this, [this](const DuplicateRemoval::Outcome& outcome) {
        removalFinished(outcome);
    });
    // Comes last, since it writes to the button, list, panes and side panel created above.
    refresh();
}

// Defined here, where ImageSourceService is a complete type, as destroying m_images requires.
DuplicatesView::~DuplicatesView() = default;

QWidget* DuplicatesView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(makeTextLabel(QStringLiteral("Duplicates"), Fonts::system(24, QFont::Bold),
                                    Palette::textPrimary(), header));
    titles->addWidget(makeTextLabel(QStringLiteral("Find and remove duplicate photos to free up space."),
                                    Fonts::callout(), Palette::textMuted(), header));
    row->addLayout(titles);
    row->addStretch(1);

    m_matchBy = new QPushButton(header);
    m_matchBy->setAutoDefault(false);
    m_matchBy->setCursor(Qt::PointingHandCursor);
    m_matchBy->setFont(Fonts::weighted(Fonts::callout(), QFont::Medium));
    m_matchBy->setIcon(Icons::icon(QStringLiteral("chevron.down"), 10, Palette::textSecondary()));
    m_matchBy->setIconSize(QSize(10, 10));
    // The chevron follows the text.
    m_matchBy->setLayoutDirection(Qt::RightToLeft);
    m_matchBy->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 6px 10px; "
                                            "background: %1; color: %2; }")
                                 .arg(Palette::fieldBackground().name(), Palette::textSecondary().name()));
    connect(m_matchBy, &QPushButton::clicked, this, &DuplicatesView::showMatchByMenu);
    row->addWidget(m_matchBy, 0, Qt::AlignTop);
    return header;
}

QWidget* DuplicatesView::makeSidePanel()
{
    QWidget* panel = card(this);
    panel->setFixedWidth(sidePanelWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(panePadding, panePadding, panePadding, panePadding);
    column->setSpacing(14);

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(makeTextLabel(QStringLiteral("Auto Mark"), Fonts::bold(Fonts::caption()),
                                       Palette::textSecondary(), panel));
    switchRow->addStretch(1);
    m_autoMark = new SwitchToggle(panel);
    m_autoMark->setAccessibleName(QStringLiteral("Auto Mark"));
    m_autoMark->setOn(keepBestAutomatically());
    // The switch only asks; setKeepBestAutomatically() stores the value and then moves the switch.
    connect(m_autoMark, &SwitchToggle::toggleRequested, this, &DuplicatesView::setKeepBestAutomatically);
    switchRow->addWidget(m_autoMark);
    column->addLayout(switchRow);

    auto* divider = new QFrame(panel);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, Palette::border());
    divider->setPalette(pal);
    column->addWidget(divider);

    m_previewPanel = new PhotoPreviewPanel(m_engine, panel);
    // Passed on as this view's own signal; makeDuplicatesScreen() connects it to the detail sheet.
    connect(m_previewPanel, &PhotoPreviewPanel::viewRequested, this, &DuplicatesView::detailRequested);
    connect(m_previewPanel, &PhotoPreviewPanel::revealRequested, this,
            [this](const QString& identifier) { revealInFinderOrPhotos(identifier, m_environment); });
    column->addWidget(m_previewPanel);

    m_progressBlock = new QWidget(panel);
    auto* progress = new QVBoxLayout(m_progressBlock);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    m_progressBar = new QProgressBar(m_progressBlock);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    m_progressLabel = makeTextLabel(QString(), Fonts::caption2(), Palette::textMuted(), m_progressBlock);
    progress->addWidget(m_progressBar);
    progress->addWidget(m_progressLabel);
    m_progressBlock->hide();
    column->addWidget(m_progressBlock);
    column->addStretch(1);

    // Text and fill are provisional until the first refreshMarks(), which sets both from the
    // marked photos.
    m_remove = new FilledActionButton(QString(), Qt::white, Palette::textFaint(), 10, panel);
    m_remove->setFont(Fonts::system(13, QFont::DemiBold));
    m_remove->setPadding(QMargins(8, 10, 8, 10));
    connect(m_remove, &QAbstractButton::clicked, this, &DuplicatesView::removeMarkedTapped);
    column->addWidget(m_remove);
    return panel;
}

// Read from the settings on every call, so there is no second copy to keep in step. Code that
// needs one criterion throughout takes it once into a local.
DuplicatesView::Criteria DuplicatesView::criteria() const
{
    return DuplicateTexts::criteriaFromStored(StoredSettings::duplicateMatchingCriteria(m_environment.settings));
}

bool DuplicatesView::keepBestAutomatically() const
{
    return StoredSettings::defaultKeepBestAutomatically(m_environment.settings);
}

bool DuplicatesView::isRemoving() const
{
    return m_removal->isRemoving();
}

void DuplicatesView::chooseCriteria(Criteria criteria)
{
    // Stored first, because refresh() reads the criterion back from the settings.
    StoredSettings::setDuplicateMatchingCriteria(m_environment.settings, FullLibraryScanViewModel::rawValue(criteria));
    refresh();
}

void DuplicatesView::setKeepBestAutomatically(bool on)
{
    StoredSettings::setDefaultKeepBestAutomatically(m_environment.settings, on);
    m_autoMark->setOn(on);
    // Hand marks of another criterion count again: their groups may not be held yet.
    const Criteria current = criteria();
    // With the switch turned on only the current criterion is needed and the loop finds nothing to
    // fetch. Turned off, marks made under another criterion count again, and without that
    // criterion's groups they would be missing from the number on the button.
    for (const Criteria needed : neededCriteria(current)) {
        if (needed != current && !m_otherGroups.contains(needed)) {
            refresh();
            return;
        }
    }
    refreshMarks();
}

void DuplicatesView::setMark(const QString& identifier, bool marked, const QString& groupId)
{
    // Filed under the criterion in force now, the one the clicked row was grouped by.
    m_marking.setMark(criteria(), groupId, identifier, marked);
    refreshMarks();
}

void DuplicatesView::preview(const QString& identifier)
{
    m_preview = identifier;
    // Besides the panel, the visible rows have to be bound again, so that the outline moves from
    // the old tile to the new one.
    refreshMarks();
}

void DuplicatesView::toggleExpanded(const QString& groupId)
{
    // remove() reports whether the id was there, which makes this a toggle with one lookup. Ids
    // stay in the set when groups are dropped, so a group that comes back under the same id is
    // still expanded.
    if (!m_expanded.remove(groupId))
        m_expanded.insert(groupId);
    layOutRows();
}

void DuplicatesView::selectAll(const QString& groupId)
{
    const int index = groupIndex(groupId);
    // The group may have gone between the painting of the row and the click.
    if (index < 0)
        return;
    const auto& group = m_groups[index];
    // Passes the number of photos the group shows now, so select-all on a collapsed group leaves
    // the hidden ones alone.
    m_marking.toggleAllRemovable(criteria(), group,
                                 DuplicateListRows::shownCount(int(group.identifiers.size()), m_expanded.contains(groupId)));
    refreshMarks();
}

void DuplicatesView::scheduleRefresh()
{
    // Gathers signals: however many arrive before the timer fires, one refresh follows. The timer
    // has this view as its context, so it doesn't fire into a deleted view.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check below, so a signal that comes after a deferral can set the
        // timer again.
        m_refreshPending = false;
        // A scan changes the data with every photo while the page is covered and inert:
        // grouping the whole library each time would slow the scan, so it waits for the end.
        // The groups change as the photos go: the screen refreshes once the removal ends.
        if (m_engine.isScanning() || m_removal->isRemoving()) {
            // Redeemed by the isScanningChanged handler, or by removalFinished(), whose refresh()
            // clears the flag.
            m_refreshDeferred = true;
            return;
        }
        refresh();
    });
}

DuplicateMarking::GroupSource DuplicatesView::groupSource()
{
    const Criteria current = criteria();
    // Answers from the groups held here and never asks the engine. A criterion whose groups aren't
    // held gives an empty list, so its marks don't count until refresh() has brought them. The
    // criterion is fixed when the source is made, so make a new source for each use.
    return [this, current](Criteria c) { return c == current ? m_groups : m_otherGroups.value(c); };
}

QSet<DuplicatesView::Criteria> DuplicatesView::neededCriteria(Criteria current) const
{
    // Auto Mark doesn't read the hand marks, so their criteria would be grouped for nothing. The
    // current criterion is added in either case, as the list shows it.
    QSet<Criteria> needed = keepBestAutomatically() ? QSet<Criteria>() : m_marking.criteriaWithMarks();
    needed.insert(current);
    return needed;
}

// Replaces the held groups all together or not at all: as long as one needed criterion is missing
// from the cache, nothing that was fetched is kept. The next call, set off by
// duplicateGroupsCached, starts over and finds the earlier ones in the cache.
void DuplicatesView::refresh()
{
    m_refreshDeferred = false;
    const Criteria current = criteria();
    m_matchBy->setText(DuplicateTexts::matchByLabel(current));
    QHash<Criteria, QList<DuplicateMarking::Group>> ready;
    bool missing = false;
    for (const Criteria needed : neededCriteria(current)) {
        if (std::optional<QList<DuplicateMarking::Group>> groups = m_engine.cachedDuplicateGroups(needed)) {
            ready.insert(needed, std::move(*groups));
        } else {
            // The loop goes on after a miss, so every missing criterion is requested in this one
            // pass.
            m_engine.requestDuplicateGroups(needed);
            missing = true;
        }
    }
    // The engine says when it has cached what was asked for; that refreshes again.
    m_waiting = missing;
    if (missing) {
        // Groups of the same criterion stay until the new ones land; another criterion's go.
        if (m_groupsCriteria != current) {
            dropGroups();
            showPane(m_grouping);
        }
        // Still needed without new groups: the marks, the button and the preview follow data that
        // may have changed.
        refreshMarks();
        return;
    }
    // Taking the current criterion out leaves exactly the others in `ready`, which become
    // m_otherGroups below.
    m_groups = ready.take(current);
    m_groupsCriteria = current;
    m_otherGroups = std::move(ready);
    // The index holds positions in m_groups and is valid only for this list, so the two are always
    // replaced together.
    m_groupIndex.clear();
    m_groupIndex.reserve(m_groups.size());
    for (int i = 0; i < m_groups.size(); ++i)
        m_groupIndex.insert(m_groups[i].id, i);
    const bool empty = m_groups.isEmpty();
    showPane(empty ? static_cast<QWidget*>(m_empty) : m_list);
    if (empty)
        m_empty->setText(DuplicateTexts::emptyListText(m_engine.visiblePhotoCount()));
    // Rows before marks: refreshMarks() reloads the visible rows, and bindRow() uses their entries
    // to index m_groups.
    layOutRows();
    refreshMarks();
}

// Empties everything derived from the groups. The rows are laid out again at once, because a row
// left over would index into the cleared list. Marks and expanded ids stay.
void DuplicatesView::dropGroups()
{
    m_groups.clear();
    m_groupsCriteria.reset();
    m_otherGroups.clear();
    m_groupIndex.clear();
    layOutRows();
}

void DuplicatesView::showPane(QWidget* pane)
{
    for (QWidget* each : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_empty), m_grouping})
        each->setVisible(each == pane);
}

void DuplicatesView::layOutRows()
{
    QList<int> counts;
    QList<bool> expanded;
    counts.reserve(m_groups.size());
    expanded.reserve(m_groups.size());
    // Both lists follow the order of m_groups, because a row entry refers to its group by that
    // position.
    for (const auto& group : std::as_const(m_groups)) {
        counts.append(int(group.identifiers.size()));
        expanded.append(m_expanded.contains(group.id));
    }
    // Rebuilt before the list hears the new count, since its height and bind callbacks read
    // m_rows.
    m_rows.rebuild(counts, expanded);
    m_list->setRowCount(m_rows.rowCount());
    // The count alone doesn't show every change. Groups of one and two lines make five rows, and
    // still five after trading places, but row 2 is then a line of tiles and no longer a header.
    m_list->invalidateRowHeights();
}

// Recomputes everything that depends on marks, preview or photo data, and ends with refreshed().
// Needs m_rows to match m_groups, as it binds the visible rows again.
void DuplicatesView::refreshMarks()
{
    const bool autoMark = keepBestAutomatically();
    const Criteria current = criteria();
    // The full set across criteria is what the button counts, while the bytes below come from the
    // current groups only.
    m_marked = m_marking.markedIdentifiers(autoMark, current, groupSource());
    const auto& info = m_engine.scanData().assetInfo;
    // A previewed photo that has left the data (removed, or pruned by a scan) leaves the
    // preview: "View & Edit" would open a file in the Trash. One that is no duplicate under
    // this criterion stays, so switching back finds it.
    if (m_preview && !info.contains(*m_preview))
        m_preview.reset();
    // A photo missing from the scan data and one without a known size both give no value and add
    // nothing to the sum.
    m_markedBytes = m_marking.markedByteCount(autoMark, current, m_groups, [&info](const QString& identifier) {
        const auto entry = info.constFind(identifier);
        return entry == info.cend() ? std::nullopt : entry->fileSizeBytes;
    });
    m_remove->setText(DuplicateTexts::removeButtonText(m_marked.size(), m_markedBytes));
    m_remove->setFill(m_marked.isEmpty() ? Palette::textFaint() : Palette::danger());
    // Runs after the check above, so the panel isn't given a photo that has left the data. The
    // siblings are those of the first group that holds it.
    m_previewPanel->setPhoto(m_preview, previewSiblings(m_preview, m_groups));
    m_list->reloadVisible();
    emit refreshed();
}

// Fills a reused row from m_rows and m_groups, which must belong together. It reads the switch and
// the marks anew each time, so reloading the visible rows is enough to show a change.
void DuplicatesView::bindRow(DuplicateGroupRow* row, int index)
{
    const DuplicateListRows::Entry entry = m_rows.entry(index);
    const auto& group = m_groups[entry.group];
    const bool expanded = m_expanded.contains(group.id);
    const int shown = DuplicateListRows::shownCount(int(group.identifiers.size()), expanded);
    const bool autoMark = keepBestAutomatically();
    // True for the last row of a card: either the list ends here or the next row is another
    // group's header. A header without lines closes its own card.
    const bool closes = index + 1 >= m_rows.rowCount() || m_rows.entry(index + 1).isHeader();
    if (entry.isHeader()) {
        // Under Auto Mark the select-all state is passed as false without looking at the hand
        // marks, which have no say then.
        row->showHeader({group.id, group.identifiers.size(), group.identifiers.size() > DuplicateListRows::previewCap,
                         expanded, !autoMark, !autoMark && m_marking.allRemovableMarked(criteria(), group, shown),
                         closes});
        return;
    }
    // May contain photos that have left the group; they match no position below and so don't
    // appear.
    const QSet<QString> manual = autoMark ? QSet<QString>() : m_marking.manualSelection(criteria(), group.id);
    DuplicateGroupRow::Line line{group.id, {}, closes};
    // Half-open: `end` is the position after the line's last tile. Positions count from the start
    // of the group, not of the line, which the test for position 0 depends on.
    const auto [first, end] = DuplicateListRows::lineSpan(entry.line, shown);
    for (int position = first; position < end; ++position) {
        const QString& identifier = group.identifiers[position];
        // Position 0 is the best copy. Auto Mark marks all other positions, the same rule
        // markedIdentifiers() applies, so tiles and button agree. By hand, position 0 can be
        // marked as well; only select-all leaves it out.
        line.tiles.append({identifier, position == 0, autoMark ? position != 0 : manual.contains(identifier),
                           !autoMark, m_preview == identifier});
    }
    row->showLine(line, *m_images);
}

void DuplicatesView::showMatchByMenu()
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu can't be a local variable. It deletes itself on closing
    // instead of piling up under this view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Criteria current = criteria();
    for (const Criteria option : FullLibraryScanViewModel::allDuplicateMatchingCriteria()) {
        QAction* action = menu->addAction(DuplicateTexts::criteriaTitle(option));
        if (option == current)
            action->setIcon(Icons::icon(QStringLiteral("checkmark"), 12, Palette::textPrimary()));
        // `option` is captured by value, as the loop variable is gone by the time an entry is
        // chosen.
        connect(action, &QAction::triggered, this, [this, option] { chooseCriteria(option); });
    }
    menu->popup(m_matchBy->mapToGlobal(QPoint(0, m_matchBy->height())));
}

void DuplicatesView::handleRename(const QString& oldIdentifier, const QString& newIdentifier)
{
    // Preview and marks take the new name before any refresh. refreshMarks() would otherwise miss
    // the old identifier in the scan data and drop the preview, and the marks would match no
    // member of their group.
    if (m_preview == oldIdentifier)
        m_preview = newIdentifier;
    m_marking.applyRename(oldIdentifier, newIdentifier);
    scheduleRefresh();
}

void DuplicatesView::removeMarkedTapped()
{
    // m_confirming covers the time the alert is open, when no removal runs yet and a second click
    // would open a second alert.
    if (m_marked.isEmpty() || m_removal->isRemoving() || m_confirming)
        return;
    m_confirming = true;
    AlertRequest request;
    request.title = DuplicateTexts::confirmationTitle(m_marked.size());
    request.message = DuplicateTexts::confirmationMessage();
    request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Remove")};
    // The numbers are positions in `buttons`: 0, Cancel, is both the default and the cancel
    // choice, and 1 is Remove. The comparison of the answer below depends on this order.
    request.defaultButton = 0;
    request.cancelButton = 0;
    request.destructiveButton = 1;
    QPointer<DuplicatesView> self(this);
    // The lambda captures nothing on purpose. The closure dies at the end of this statement while
    // the coroutine is still waiting, and captures would die with it; parameters are copied into
    // the coroutine frame. The presenter is passed by reference and has to outlive the wait.
    [](QPointer<DuplicatesView> self, Presenter& presenter, AlertRequest request) -> QCoro::Task<> {
        auto asking = presenter.present(std::move(request));
        const int answer = co_await asking;
        // The view may have been deleted while the alert was open.
        if (!self)
            co_return;
        // Reset for either answer, or the button would stay without effect after a Cancel.
        self->m_confirming = false;
        if (answer == 1)
            self->startRemoval();
    }(self, m_environment.presenter, request);
}

void DuplicatesView::startRemoval()
{
    refreshMarks();
    // The groups are gathered now rather than when the alert opened, since data or marks may have
    // changed meanwhile. If no mark counts any more, start() returns false and nothing happens.
    m_removal->start(m_marking.markedGroups(keepBestAutomatically(), criteria(), groupSource()));
}

void DuplicatesView::showProgress()
{
    const bool removing = m_removal->isRemoving();
    m_progressBlock->setVisible(removing);
    const DuplicateRemoval::Progress progress = m_removal->progress();
    // A QProgressBar with the range 0 to 0 turns into a busy indicator, so the maximum is at least
    // 1. A total of 0 gives 0 of 1; 12 done of 40 gives 12 of 40.
    const int maximum = progress.total < 2 ? 1 : progress.total;
    ProgressBars::showLater(*m_progressBar, maximum, qMin(progress.done, maximum));
    m_progressLabel->setText(DuplicateTexts::progressText(progress.done, progress.total));
}

// DuplicateRemoval clears its running flag before it reports the end, so a refresh scheduled from
// here on isn't deferred again.
void DuplicatesView::removalFinished(const DuplicateRemoval::Outcome& outcome)
{
    // Every hand mark goes, also those made while the removal ran. The held groups name
    // photos that are gone: until the engine's new ones land the screen shows it is looking.
    m_marking.clearManualSelections();
    // Follows the clearing of the marks and precedes refresh(). Without marks only the current
    // criterion is needed, and with no groups held refresh() shows the spinner if the cache has
    // none yet.
    dropGroups();
    refresh();
    const std::optional<QString> summary = DuplicateTexts::removalSummary(outcome);
    // No summary means that every marked photo went to the Trash, and then no alert appears.
    if (!summary)
        return;
    AlertRequest request;
    request.title = QStringLiteral("Some photos weren't removed");
    request.message = *summary;
    request.cancelButton = 0;
    auto reporting = m_environment.presenter.present(request);
    // Nothing depends on the answer, so the task is not awaited.
    Q_UNUSED(reporting);
}

int DuplicatesView::groupIndex(const QString& groupId) const
{
    // -1 stands for a group that isn't held, since 0 is a valid position.
    return m_groupIndex.value(groupId, -1);
}

// Puts the view inside the shared scan page and returns the page's host, which is the widget to
// show.
QWidget* makeDuplicatesScreen(const ScreenEnvironment& environment, QWidget* parent)
{
    auto* view = new DuplicatesView(environment);
    // With the view as context the connection ends when the view goes. The environment is captured
    // by value because the reference parameter may not outlive this call.
    QObject::connect(view, &DuplicatesView::detailRequested, view,
                     [environment, view](const QString& identifier, const QStringList& siblings) {
                         (new PhotoDetailSheet(environment, identifier, siblings, view->window()))->open();
                     });
    const ScanPage page = makeScanPage(environment.engine, environment.settings, view, parent);
    // The host takes over the name the constructor gave the view, and the view gets another, so
    // that a lookup by name finds a single widget.
    page.host->setObjectName(QStringLiteral("screen-duplicates"));
    view->setObjectName(QStringLiteral("duplicates-view"));
    return page.host;
}
