/*
 * Shows the people of the library as cards or rows, with filter chips, a sort menu and a summary
 * in the bottom bar. Engine signals and changes of filter or sort lead to refresh(), which makes
 * m_listing anew and hands its size to both views; the views then ask bindCell for each cell,
 * which reads the listing by row. Cells report back with a person, and the methods for opening,
 * renaming, merging, exporting and deleting pass that on to a sheet or the engine. Deleting and
 * the export result run as coroutines that may outlive the screen.
 */
#include "people/PeopleGridView.h"

#include "engine/FullLibraryScanViewModel.h"
#include "people/PeopleFilterChips.h"
#include "people/PeopleStatusSummary.h"
#include "engine/UnreachableSources.h"
#include "people/PeopleTexts.h"
#include "people/PersonActionsMenu.h"
#include "people/PersonCard.h"
#include "people/PersonDetailView.h"
#include "people/PersonGroupDeletion.h"
#include "people/PersonListRow.h"
#include "people/PersonMergePickerView.h"
#include "people/PersonPhotoExport.h"
#include "people/RenamePersonSheet.h"
#include "platform/desktop/Presenter.h"
#include "ui/scan/ScanBottomBar.h"
#include "ui/scan/ScanPage.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/theme/CardBackground.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TileGridView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* mutedText(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Palette::textMuted());
    label->setPalette(pal);
    return label;
}

// A view-mode button: its symbol on a rounded square, accent on soft accent while active.
class ModeButton : public TapArea {
public:
    ModeButton(const QString& symbol, const QString& name, QWidget* parent)
        : TapArea(parent), m_symbol(new SymbolLabel(symbol, 14, Palette::textMuted(), this))
    {
        setAccessibleName(name);
        setFocusPolicy(Qt::NoFocus);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(6, 6, 6, 6);
        box->addWidget(m_symbol);
    }
    // The symbol is a child with its own tint, while the square behind it is painted here, so both
    // need telling.
    void setActive(bool active)
    {
        m_active = active;
        m_symbol->setTint(active ? Palette::accent() : Palette::textMuted());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_active)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(rect(), 6), Palette::accentSoft());
    }

private:
    SymbolLabel* m_symbol;
    bool m_active = false;
};

// The content card: the card look behind a plain column.
class ContentCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        CardBackground::paintBackground(painter, QRectF(rect()));
        CardBackground::paintBorder(painter, QRectF(rect()));
    }
};

} // namespace

PeopleGridView::PeopleGridView(const ScreenEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_engine(environment.engine)
    , m_refresh(this, &environment.engine, [this] { refresh(); })
{
    setObjectName(QStringLiteral("screen-people"));
    QWidget* column = makeMainColumn();
    const ScanPage page = makeScanPage(m_engine, m_environment.settings, column, this);
    m_host = page.host;
    m_summary = new PeopleStatusSummary;
    page.bottomBar->addLeadingWidget(m_summary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);

    // The list below deduces a single pointer type, so a signal added to it must have the same
    // signature as the others.
    FullLibraryScanViewModel* engine = &m_engine;
    for (auto signal : {&FullLibraryScanViewModel::peopleChanged, &FullLibraryScanViewModel::photoCountsChanged,
                        &FullLibraryScanViewModel::exportingPersonIDChanged,
                        &FullLibraryScanViewModel::exportProgressChanged,
                        &FullLibraryScanViewModel::isDeletingGroupChanged,
                        &FullLibraryScanViewModel::lastScanDurationChanged,
                        &FullLibraryScanViewModel::lastScanSkippedSourcesChanged,
                        &FullLibraryScanViewModel::enabledSourceLabelsChanged,
                        &FullLibraryScanViewModel::renameEventChanged}) {
        connect(engine, signal, this, [this] { m_refresh.schedule(); });
    }
    // Connected apart from the others because it opens an alert instead of redrawing the list.
    connect(engine, &FullLibraryScanViewModel::exportResultMessageChanged, this,
            &PeopleGridView::showPendingExportResult);
    // Runs last, since it writes to the chips, the summary, the sort label and both views, which
    // must exist by then.
    refresh();
}

void PeopleGridView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An export may have ended while another screen was shown; its result waits in the
    // engine. Asked once the screen is on show, not while it is being shown.
    QMetaObject::invokeMethod(this, &PeopleGridView::showPendingExportResult, Qt::QueuedConnection);
}

// Called when the message changes, when the screen is shown and when an earlier alert closes. If
// it returns early because an alert is up or the screen is hidden, the message stays in the
// engine, and one of the other calls finds it later.
void PeopleGridView::showPendingExportResult()
{
    const auto& message = m_engine.exportResultMessage();
    if (!message || m_showingExportResult || !isVisible())
        return;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without being awaited.
    showExportResult(*message);
}

// Creates the column without a parent, for the constructor to hand to makeScanPage, and fills the
// widget members that refresh() and showViewState() use. Texts that depend on state, such as the
// sort label, stay empty until the first refresh().
QWidget* PeopleGridView::makeMainColumn()
{
    auto* column = new QWidget;
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(18, 18, 18, 26);
    auto* card = new ContentCard(column);
    card->setMaximumWidth(1400);
    outer->addWidget(card);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);

    m_chips = new PeopleFilterChips(card);
    connect(m_chips, &PeopleFilterChips::filterChosen, this, &PeopleGridView::setFilterOption);
    stack->addWidget(m_chips);

    m_sortRow = new QWidget(card);
    auto* sortRow = new QHBoxLayout(m_sortRow);
    sortRow->setContentsMargins(0, 0, 0, 4);
    sortRow->setSpacing(4);
    sortRow->addStretch(1);
    m_sortButton = new TapArea(m_sortRow);
    m_sortButton->setFocusPolicy(Qt::NoFocus);
    auto* sortLine = new QHBoxLayout(m_sortButton);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(4);
    m_sortLabel = mutedText({}, Fonts::caption(), m_sortButton);
    sortLine->addWidget(m_sortLabel);
    sortLine->addWidget(new SymbolLabel(QStringLiteral("chevron.down"), 9, Palette::textMuted(), m_sortButton));
    connect(m_sortButton, &TapArea::clicked, this, [this] {
        auto* menu = new QMenu(this);
        // A new menu is made for each click; without this they would pile up as children of the
        // screen.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (SortOption option : allPeopleSortOptions())
            menu->addAction(title(option), this, [this, option] { setSortOption(option); });
        menu->popup(m_sortButton->mapToGlobal(m_sortButton->rect().bottomLeft()));
    });
    sortRow->addWidget(m_sortButton);
    sortRow->addSpacing(8);
    m_gridButton = new ModeButton(QStringLiteral("square.grid.2x2"), QStringLiteral("Grid"), m_sortRow);
    m_listButton = new ModeButton(QStringLiteral("list.bullet"), QStringLiteral("List"), m_sortRow);
    connect(m_gridButton, &TapArea::clicked, this, [this] { setGridView(true); });
    connect(m_listButton, &TapArea::clicked, this, [this] { setGridView(false); });
    sortRow->addWidget(m_gridButton);
    sortRow->addWidget(m_listButton);
    stack->addWidget(m_sortRow);

    m_area = new QStackedWidget(card);
    m_empty = new QWidget(m_area);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(6);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(mutedText(PeopleTexts::emptyTitle, Fonts::callout(), m_empty));
    emptyColumn->addWidget(mutedText(PeopleTexts::emptyHint, Fonts::caption(), m_empty));
    emptyColumn->addStretch(1);
    m_filterEmpty = mutedText(PeopleTexts::emptyFilter, Fonts::callout(), m_area);

    m_grid = new TileGridView(m_area);
    m_grid->setShowsHeaders(false);
    m_grid->setMinimumTileWidth(150);
    m_grid->setSpacing(14);
    m_grid->setTileHeight(PersonCard::cellHeight);
    // Signals are connected here and not in the binder: a cell is bound again whenever it is
    // reused, and each further connect would make one click open the person once more.
    m_grid->setCellFactory([this](QWidget* parent) -> QWidget* {
        auto* card = new PersonCard(parent);
        connect(card, &PersonCard::openRequested, this, &PeopleGridView::openPerson);
        connect(card, &PersonCard::actionsRequested, this, &PeopleGridView::showActionsMenu);
        return card;
    });
    // The item number alone is the row in m_listing, because refresh() gives the views a single
    // section. With more sections this would bind the wrong people.
    m_grid->setCellBinder([this](QWidget* cell, TileIndex index) { bindCell(cell, index.item); });

    // The same view class as the grid, switched to list mode. It has its own cells, so the two
    // views share no widgets, just the listing behind them.
    m_list = new TileGridView(m_area);
    m_list->setShowsHeaders(false);
    m_list->setSpacing(8);
    m_list->setListMode(true, PersonListRow::cellHeight);
    m_list->setCellFactory([this](QWidget* parent) -> QWidget* {
        auto* row = new PersonListRow(parent);
        connect(row, &PersonListRow::openRequested, this, &PeopleGridView::openPerson);
        connect(row, &PersonListRow::actionsRequested, this, &PeopleGridView::showActionsMenu);
        return row;
    });
    m_list->setCellBinder([this](QWidget* cell, TileIndex index) { bindCell(cell, index.item); });
    for (TileGridView* view : {m_grid, m_list}) {
        view->setFrameShape(QFrame::NoFrame);
        // Lets the content card painted behind the views show through.
        view->viewport()->setAutoFillBackground(false);
    }

    // The casts give the braced list one element type, without which the loop would not compile.
    for (QWidget* page : {m_empty, m_filterEmpty, static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_list)})
        m_area->addWidget(page);
    stack->addWidget(m_area, 1);
    return column;
}

void PeopleGridView::setSortOption(SortOption option)
{
    if (m_sort == option)
        return;
    m_sort = option;
    // The order is part of the listing, so a new sort needs a full refresh, as does a new filter.
    refresh();
}

void PeopleGridView::setFilterOption(FilterOption option)
{
    if (m_filter == option)
        return;
    m_filter = option;
    refresh();
}

void PeopleGridView::setGridView(bool grid)
{
    if (m_isGrid == grid)
        return;
    m_isGrid = grid;
    // Both views already hold the current sections, so switching between them needs no new
    // listing.
    showViewState();
}

void PeopleGridView::refresh()
{
    // Must come before setSections: cells are bound through cellState, which reads m_listing, and
    // an old listing under new sections would give wrong or missing rows.
    m_listing = m_listingMaker.list(m_engine.people(), m_engine.photoCounts(), m_filter, m_sort);
    // Taken from all people, not from the filtered listing. With a filter that matches nobody the
    // chips stay visible, so the user can choose another one.
    const bool hasPeople = !m_engine.people().isEmpty();
    m_chips->setVisible(hasPeople);
    m_chips->show(m_listing.chips, m_filter);
    m_summary->setVisible(hasPeople);
    if (hasPeople)
        m_summary->show(m_engine.visiblePhotoCount(), m_engine.visibleFaceCount(), m_engine.lastScanDuration(),
                        UnreachableSources::note(m_engine.lastScanSkippedSources()));
    m_sortLabel->setText(PeopleTexts::sortMenuLabel(title(m_sort)));
    const QList<TileSection> sections{TileSection{QString(), int(m_listing.size())}};
    // The hidden view is kept up to date as well; setGridView relies on it.
    m_grid->setSections(sections);
    m_list->setSections(sections);
    showViewState();
}

void PeopleGridView::showViewState()
{
    // Valid because makeMainColumn creates both buttons as ModeButton.
    static_cast<ModeButton*>(m_gridButton)->setActive(m_isGrid);
    static_cast<ModeButton*>(m_listButton)->setActive(!m_isGrid);
    // No people at all is tested first, since the listing is empty in that case too. With 5 people
    // and a filter that matches none, the second branch shows the filter's own text instead of the
    // general hint.
    if (m_engine.people().isEmpty())
        m_area->setCurrentWidget(m_empty);
    else if (m_listing.isEmpty())
        m_area->setCurrentWidget(m_filterEmpty);
    else
        m_area->setCurrentWidget(m_isGrid ? static_cast<QWidget*>(m_grid) : m_list);
}

PersonCellState PeopleGridView::cellState(qsizetype row)
{
    PersonCellState state;
    // A row outside the listing yields a default state instead of reading past the end.
    if (row < 0 || row >= m_listing.size())
        return state;
    state.person = m_listing.at(row);
    state.rank = m_listing.rank(row);
    // A person without an entry in the counts is shown with 0 photos.
    state.photoCount = m_engine.photoCounts().value(state.person.id, 0);
    state.firstPhotos = m_engine.firstPhotoIdentifiers(state.person.id);
    // While no person is being exported the optional is empty and equals no id, so this is false
    // for every row.
    state.isExporting = m_engine.exportingPersonID() == state.person.id;
    const auto progress = m_engine.exportProgress();
    state.progressText = PeopleTexts::exportProgressText(progress.done, progress.total);
    return state;
}

// Serves both views. The cast tells which kind of cell came in, and a widget of another class is
// left alone.
void PeopleGridView::bindCell(QWidget* cell, qsizetype row)
{
    const PersonCellState state = cellState(row);
    if (auto* card = qobject_cast<PersonCard*>(cell))
        card->bind(state);
    else if (auto* listRow = qobject_cast<PersonListRow*>(cell))
        listRow->bind(state);
}

void PeopleGridView::showActionsMenu(const PersonRecord& person, const QPoint& globalPosition)
{
    PersonActions actions;
    // Each action holds its own copy of the person: popup() returns at once, so the actions run
    // after this call has ended, when the reference may no longer be valid.
    actions.rename = [this, person] { renamePerson(person); };
    actions.exportPhotos = [this, person] { exportPhotos(person); };
    actions.merge = [this, person] { mergePerson(person); };
    actions.deleteGroup = [this, person] { requestGroupDelete(person); };
    makePersonActionsMenu(PersonMenuState::of(m_engine), actions, this)->popup(globalPosition);
}

void PeopleGridView::openPerson(const PersonRecord& person)
{
    // The photo identifiers are looked up at the moment of opening.
    auto* sheet = new PersonDetailView(m_environment, person, m_engine.photoIdentifiers(person.id), this);
    sheet->open();
}

void PeopleGridView::renamePerson(const PersonRecord& person)
{
    auto* sheet = new RenamePersonSheet(person.name, this);
    const QUuid id = person.id;
    // The name arrives after this method has returned, so the id is captured by value. With `this`
    // as the context, the connection ends with the screen and the lambda cannot run on a deleted
    // one.
    connect(sheet, &RenamePersonSheet::saved, this, [this, id](const QString& name) { m_engine.renamePerson(id, name); });
    sheet->open();
}

void PeopleGridView::exportPhotos(const PersonRecord& person)
{
    exportPersonPhotos(&m_engine, m_environment.settings, m_environment.folderChooser, person);
}

void PeopleGridView::mergePerson(const PersonRecord& person)
{
    auto* sheet = new PersonMergePickerView(person, m_engine, m_environment.presenter, this);
    // The person whose menu was used is passed first and the chosen target second; the order
    // decides who is merged into whom. The record is copied for the same reason as in the menu
    // actions.
    connect(sheet, &PersonMergePickerView::mergeChosen, this,
            [this, person](const PersonRecord& target) { m_engine.mergePerson(person, target); });
    sheet->open();
}

void PeopleGridView::requestGroupDelete(const PersonRecord& person)
{
    // Asked again here because an export or a deletion may have begun while the menu was open. The
    // request is then dropped without a message.
    if (m_engine.exportingPersonID() || m_engine.isDeletingGroup())
        return;
    deleteGroup(person);
}

// Takes the person by value: the coroutine keeps its parameters across co_await, whereas a
// reference could be left dangling once the caller returned.
QCoro::Task<> PeopleGridView::deleteGroup(PersonRecord person)
{
    // Fetched before the first co_await, so that nothing after it goes through `this`, which may
    // be deleted by then. The presenter itself has to outlive the coroutine.
    Presenter& presenter = m_environment.presenter;
    auto deleting = PersonGroupDeletion::run(&m_engine, presenter, person);
    const std::optional<QString> failure = co_await deleting;
    // The result is the user's to see even when the screen has gone meanwhile.
    if (failure) {
        AlertRequest alert;
        alert.title = QStringLiteral("Delete Group");
        alert.message = *failure;
        alert.cancelButton = 0;
        auto showing = presenter.present(alert);
        co_await showing;
    }
}

// Takes a copy of the message, since the engine may replace its own while the alert is open; the
// copy is also what the comparison afterwards needs.
QCoro::Task<> PeopleGridView::showExportResult(QString message)
{
    // Set before the coroutine first suspends, so a message that changes during the alert does not
    // open a second one on top.
    m_showingExportResult = true;
    // The screen and the engine can each be deleted while the alert is open, so after the co_await
    // both are reached through these guarded pointers and not through `this`.
    QPointer<PeopleGridView> self(this);
    QPointer<FullLibraryScanViewModel> engine(&m_engine);
    AlertRequest alert;
    alert.title = QStringLiteral("Export");
    alert.message = message;
    alert.cancelButton = 0;
    auto showing = m_environment.presenter.present(alert);
    co_await showing;
    // Read: the message goes, unless a newer export replaced it meanwhile, which then still
    // waits for its own alert.
    if (engine && engine->exportResultMessage() == message)
        engine->clearExportResultMessage();
    // Tested after the message was cleared: the user has read it even if the screen is gone, and
    // it should not come up again on the next one.
    if (!self)
        co_return;
    // Reset before the call below, which would otherwise return at once. If "B" replaced "A"
    // during the alert, the signal for "B" was turned away by this flag; "B" differs from "A", so
    // it was not cleared, and the call now shows it.
    self->m_showingExportResult = false;
    self->showPendingExportResult();
}
