/*
 * Shows one source's photos by month and keeps that view in step with the engine. Engine signals
 * go through scheduleRefresh to refresh, which settles the selection, picks the card's page and,
 * where the data calls for it, starts listGroups on a worker. The result lands in m_groups, and
 * applyGroups turns it into grid sections. The grid's binders read m_groups by index, so
 * applyGroups must follow every change to it. Deletions made here are also taken out of m_groups
 * directly, ahead of the next listing.
 */
#include "library/LibraryView.h"

#include "engine/FullLibraryScanViewModel.h"
#include "library/LibraryHeaders.h"
#include "library/LibraryPhotoDeletion.h"
#include "library/LibrarySources.h"
#include "library/LibraryThumbnail.h"
#include "services/images/ImageSourceService.h"
#include "ui/kit/PlainText.h"
#include "ui/scan/TextLabel.h"
#include "ui/scan/ScanPage.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/theme/CardBackground.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PillButton.h"
#include "ui/widgets/ReconnectBanner.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TileGridView.h"
#include "viewer/PhotoDetailSheet.h"
#include "viewer/PhotoReveal.h"
#include "platform/async/WorkerPools.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The content card drawn behind its content rather than as an effect over it: an effect
// renders the whole card again for every thumbnail that changes, and the grid scrolls and
// repaints often. The content stays inside the padding, clear of the rounded corners.
class PhotosCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        CardBackground::paintBackground(painter, QRectF(rect()));
        CardBackground::paintBorder(painter, QRectF(rect()));
    }
};

// The values are the page indexes of m_content. makeCard inserts the pages in this order, since an
// index past the end of a QStackedWidget would only append.
enum ContentPage { emptyPage = 0, unavailablePage = 1, photosPage = 2 };

// Sorting a source's photos into months, one listing at a time.
QThreadPool& listingPool()
{
    // The pool is created on first use and shared by all views. With one thread, listings queue
    // behind each other, and a superseded one still runs to its end before the newer one starts.
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("library-listing"), 1);
    return *pool;
}

} // namespace

// The header and card must be built before the closing refresh(), which writes to the source
// button, the message label and the stack they create. m_images and m_deletion come earlier still,
// because the grid's factory and binder use them.
LibraryView::LibraryView(const ScreenEnvironment& environment, int thumbnailsPerMonthPreview, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_previewCount(thumbnailsPerMonthPreview)
    , m_images(std::make_unique<ImageSourceService>())
    , m_deletion(new LibraryPhotoDeletion(environment.engine, environment.presenter, this))
{
    setObjectName(QStringLiteral("screen-library"));
    auto* column = new QWidget;
    column->setMaximumWidth(1400);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(18, 18, 18, 26);
    stack->setSpacing(14);
    stack->addWidget(makeHeader());
    // The callback holds the engine by reference and asks for the absence whenever a text is
    // needed. A source with no recorded absence is described as unreachable.
    m_banner = new ReconnectBanner(
        environment.engine,
        [&engine = environment.engine](const FolderSource& source) {
            return LibrarySources::lostAccessText(
                source, engine.folderAbsence(source.id).value_or(SourceConnection::Absence::unreachable));
        },
        column);
    stack->addWidget(m_banner);
    stack->addWidget(makeCard(), 1);

    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    // Without an alignment the column fills the width up to its maximum, then stays centred.
    centring->addWidget(column);

    const ScanPage page = makeScanPage(environment.engine, environment.settings, centred, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page.host);

    FullLibraryScanViewModel& engine = environment.engine;
    // Each of these can alter the labels, the counts, the page or the sections. They share one
    // slot, so a burst of them costs a single refresh.
    for (auto signal : {&FullLibraryScanViewModel::scanDataChanged, &FullLibraryScanViewModel::folderSourcesChanged,
                        &FullLibraryScanViewModel::sourcesNeedingReconnectChanged,
                        &FullLibraryScanViewModel::enabledSourceLabelsChanged,
                        &FullLibraryScanViewModel::isScanningChanged})
        connect(&engine, signal, this, &LibraryView::scheduleRefresh);
    // Whether a tile is being deleted is looked up while binding, so binding the visible tiles
    // again is enough; the sections themselves have not changed.
    connect(m_deletion, &LibraryPhotoDeletion::deletingChanged, this, [this] { m_grid->reloadVisible(); });
    connect(m_deletion, &LibraryPhotoDeletion::photoDeleted, this, &LibraryView::dropDeletedPhoto);
    refresh();
}

// Defined here because the header only forward-declares ImageSourceService, and unique_ptr needs
// the complete type to delete it.
LibraryView::~LibraryView() = default;

QWidget* LibraryView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(makeTextLabel(QStringLiteral("Library"), Fonts::system(26, QFont::Bold), Palette::textSecondary(), header));
    titles->addWidget(makeTextLabel(QStringLiteral("Browse all your photos from indexed sources."), Fonts::callout(),
                                Palette::textMuted(), header));
    row->addLayout(titles);
    row->addStretch(1);
    m_sourceButton = new SourceMenuButton(header);
    connect(m_sourceButton, &QAbstractButton::clicked, this, &LibraryView::showMenu);
    row->addWidget(m_sourceButton, 0, Qt::AlignVCenter);
    return header;
}

QWidget* LibraryView::makeCard()
{
    auto* card = new PhotosCard;
    auto* layout = new QVBoxLayout(card);
    // The first month's header carries the space above its title, so the grid can scroll up
    // to the card's edge: at 16 in from the sides it stays clear of the rounded corners.
    layout->setContentsMargins(16, 16 - MonthHeader::spaceAbove, 16, 4);
    m_content = new QStackedWidget(card);
    layout->addWidget(m_content);

    auto* empty = makeTextLabel(QStringLiteral("Select a source to browse its photos."), Fonts::body(), Palette::textMuted(),
                            m_content);
    empty->setAlignment(Qt::AlignCenter);
    m_content->insertWidget(emptyPage, empty);
    m_content->insertWidget(unavailablePage, makeUnavailablePanel());

    m_grid = new TileGridView(m_content);
    configureGrid();
    m_content->insertWidget(photosPage, m_grid);
    return card;
}

QWidget* LibraryView::makeUnavailablePanel()
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new SymbolLabel(QStringLiteral("externaldrive.badge.exclamationmark"), 36, Palette::warning(), panel),
                      0, Qt::AlignHCenter);
    column->addWidget(makeTextLabel(QStringLiteral("Source Unavailable"), Fonts::headline(), Palette::textSecondary(), panel),
                      0, Qt::AlignHCenter);
    // The text stays empty until refresh() finds the selected source in need of reconnection and
    // names it here.
    m_unavailableMessage = makeTextLabel({}, Fonts::caption(), Palette::textMuted(), panel);
    m_unavailableMessage->setAlignment(Qt::AlignCenter);
    m_unavailableMessage->setWordWrap(true);
    column->addWidget(m_unavailableMessage);
    auto* reconnect = new PillButton(QStringLiteral("Reconnect"), panel);
    reconnect->setPadding(QMargins(14, 8, 14, 8));
    reconnect->setCursor(Qt::PointingHandCursor);
    column->addWidget(reconnect, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The selection is read at the click, not when the panel is built, as one panel serves every
    // source. The click does nothing if no folder source matches the label.
    connect(reconnect, &QAbstractButton::clicked, this, [this] {
        if (!m_selected)
            return;
        const auto source = LibrarySources::folderSourceNamed(*m_selected, m_environment.engine.folderSources());
        // The reconnect holds the engine only: the screen may be gone when it finishes.
        if (source)
            m_environment.engine.reconnectFolderSource(source->id);
    });
    return panel;
}

// Factories run once per recycled widget and make the connections; binders run for each use and
// supply the content. Connecting in a binder would add a further connection at each reuse.
void LibraryView::configureGrid()
{
    m_grid->setMinimumTileWidth(130);
    m_grid->setSpacing(10);
    m_grid->setCaptionHeight(LibraryThumbnail::captionHeight);
    m_grid->setHeaderHeight(MonthHeader::preferredHeight());
    m_grid->setHeaderFactory([this](QWidget* parent) {
        auto* header = new MonthHeader(parent);
        connect(header, &MonthHeader::toggleRequested, this, &LibraryView::toggleMonth);
        return header;
    });
    m_grid->setHeaderBinder([this](QWidget* widget, int section) {
        // The index is valid because the grid's sections are built from m_groups, one for each
        // group in the same order.
        const MonthGroup& group = m_groups.at(section);
        const bool expanded = m_expandedMonths.contains(group.title);
        // Uses the same inputs as applyGroups, so the toggle in the header agrees with the number
        // of tiles shown beneath it.
        const MonthSectionShape shape = monthSectionShape(int(group.identifiers.size()), m_previewCount, expanded);
        static_cast<MonthHeader*>(widget)->bind(group.title, LibrarySources::monthCountText(int(group.identifiers.size())),
                                                shape.hasToggle, expanded);
    });
    m_grid->setCellFactory([this](QWidget* parent) {
        auto* tile = new LibraryThumbnail(*m_images, parent);
        connect(tile, &LibraryThumbnail::openRequested, this, &LibraryView::openPhoto);
        connect(tile, &LibraryThumbnail::revealRequested, this,
                [this](const QString& identifier) { revealInFinderOrPhotos(identifier, m_environment); });
        connect(tile, &LibraryThumbnail::deleteRequested, this, &LibraryView::requestDelete);
        return tile;
    });
    m_grid->setCellBinder([this](QWidget* widget, TileIndex index) {
        // With a collapsed month the grid asks only for the first shownCount items, so the item
        // index counts from the start of the month's full list.
        const QString& identifier = m_groups.at(index.section).identifiers.at(index.item);
        static_cast<LibraryThumbnail*>(widget)->bind(identifier, m_environment.engine.displayName(identifier),
                                                     m_deletion->isDeleting(identifier));
    });
}

// Gathers any number of calls in one event-loop turn into one refresh. The view is the timer's
// context, so nothing runs once it has been destroyed.
void LibraryView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refreshing, so that a signal raised during refresh() can schedule another
        // pass instead of being lost.
        m_refreshScheduled = false;
        refresh();
    });
}

// Safe to repeat: with the same labels, selection and revision it updates the button and the grid
// but starts no listing.
void LibraryView::refresh()
{
    FullLibraryScanViewModel& engine = m_environment.engine;
    const QStringList labels = engine.librarySourceLabels();
    // m_labelsKnown makes the first pass validate the selection even when the engine has no
    // labels, as an empty list would otherwise equal the initial m_labels.
    if (!m_labelsKnown || labels != m_labels) {
        m_selected = LibrarySources::validatedSelection(m_selected, labels);
        m_labels = labels;
        m_labelsKnown = true;
    }

    const int count = m_selected ? engine.photoCount(*m_selected) : 0;
    m_sourceButton->show(LibrarySources::sourceSymbol(m_selected), LibrarySources::menuButtonText(m_selected, count));

    if (!m_selected) {
        m_content->setCurrentIndex(emptyPage);
        return;
    }
    // This return, like the one above, leaves m_groups and its label and revision alone. A source
    // that regains access with unchanged data therefore shows its sections again without a new
    // listing.
    if (LibrarySources::sourceNeedingReconnect(*m_selected, engine.folderSources(), engine.sourcesNeedingReconnect())) {
        m_unavailableMessage->setText(LibrarySources::unavailableText(*m_selected));
        m_content->setCurrentIndex(unavailablePage);
        return;
    }
    m_content->setCurrentIndex(photosPage);
    if (m_groupsLabel != m_selected) {
        // Another source: its sections replace the old ones once listed.
        m_groups.clear();
        m_groupsLabel = m_selected;
        // No listing has been made for this source yet. The negative value lets the check below
        // start one even during a scan: at revision 7, a source last listed at 5 waits for the
        // scan to end, while one at -1 is listed now.
        m_groupsRevision = -1;
    }
    // A scan changes the data with every photo while the page is covered: the sections are
    // listed again when it ends.
    if (m_groupsRevision != engine.scanRevision() && (!engine.isScanning() || m_groupsRevision < 0))
        listGroups(*m_selected, engine.scanRevision());
    // Runs without waiting for the listing. After a change of source the grid is emptied at once;
    // for the same source the older sections stay up until the new ones arrive.
    applyGroups();
}

// Lists the label's months on the worker, then shows them if they are still wanted. The parameters
// are taken by value because the coroutine outlives the call, and references to the caller's
// arguments could dangle after the await.
QCoro::Task<> LibraryView::listGroups(QString label, qint64 revision)
{
    // The same request is already on its way. Without this, each refresh during a listing would
    // queue the same work again.
    if (m_listing && m_listingLabel == label && m_listingRevision == revision)
        co_return;
    m_listing = true;
    m_listingLabel = label;
    m_listingRevision = revision;
    QPointer<LibraryView> self(this);
    FullLibraryScanViewModel& engine = m_environment.engine;
    // Held in a variable: GCC 12 destroys awaited temporaries too early.
    QFuture<QList<MonthGroup>> listing = QtConcurrent::run(
        &listingPool(),
        [assetInfo = engine.scanData().assetInfo, label, shown = engine.enabledSourceLabels().contains(label)] {
            // Works on the captured copies and touches no member, since the view may change or go
            // away meanwhile. A label that is not enabled gives an empty list, and so no photos.
            const QStringList identifiers =
                shown ? FullLibraryScanViewModel::sortedPhotoIdentifiers(assetInfo, label) : QStringList();
            return ::monthGroups(identifiers, assetInfo);
        });
    // The coroutine gives control back to refresh() here and resumes on the view's own thread,
    // where members and widgets may be used again.
    QList<MonthGroup> groups = co_await listing;
    // The pointer is tested first because the other tests read members. When a newer request has
    // replaced this one, m_listing stays true: it now belongs to that request.
    if (!self || m_listingLabel != label || m_listingRevision != revision)
        co_return;
    m_listing = false;
    // The selection can move without a new listing, for example to none, so matching the newest
    // request is not enough to show the result.
    if (m_selected != label)
        co_return;
    // Data at or after the recorded revision already lacks the photo, so its entry can go. For a
    // photo deleted at revision 8, a listing of 8 drops the entry, while a listing of 7 keeps it
    // and has the photo removed below.
    m_deletedHere.removeIf([revision](const auto& deleted) { return deleted.value() <= revision; });
    for (auto it = m_deletedHere.cbegin(); it != m_deletedHere.cend(); ++it)
        removePhoto(groups, it.key());
    m_groups = std::move(groups);
    m_groupsRevision = revision;
    applyGroups();
    // Changed while listed: the next refresh lists it again.
    if (engine.scanRevision() != revision)
        scheduleRefresh();
}

void LibraryView::dropDeletedPhoto(const QString& identifier)
{
    // Recorded even if the photo is not in the current sections, because a listing under way may
    // still contain it. The grid is rebuilt only when removePhoto reports a change.
    m_deletedHere.insert(identifier, m_environment.engine.scanRevision());
    if (removePhoto(m_groups, identifier))
        applyGroups();
}

void LibraryView::applyGroups()
{
    QList<TileSection> sections;
    sections.reserve(m_groups.size());
    for (const MonthGroup& group : std::as_const(m_groups)) {
        const MonthSectionShape shape =
            monthSectionShape(int(group.identifiers.size()), m_previewCount, m_expandedMonths.contains(group.title));
        sections.append({group.title, shape.shownCount});
    }
    m_grid->setSections(std::move(sections));
    // A section carries just a title and a count, so it cannot tell the grid that other photos now
    // fill the same places. Binding the visible widgets again brings tiles and headers up to date.
    m_grid->reloadVisible();
}

QString LibraryView::contentState() const
{
    switch (m_content->currentIndex()) {
    case emptyPage:
        return QStringLiteral("empty");
    case unavailablePage:
        return QStringLiteral("unavailable");
    default:
        return QStringLiteral("photos");
    }
}

// Built from the engine's state at each call. A source that needs reconnecting gets a reconnect
// text and a warning symbol in place of its photo count.
QList<LibraryView::MenuRow> LibraryView::menuRows() const
{
    FullLibraryScanViewModel& engine = m_environment.engine;
    QList<MenuRow> rows;
    for (const QString& label : engine.librarySourceLabels()) {
        const auto away =
            LibrarySources::sourceNeedingReconnect(label, engine.folderSources(), engine.sourcesNeedingReconnect());
        const bool reconnects = away.has_value();
        rows.append({label,
                     reconnects ? LibrarySources::reconnectMenuRowText(
                                      label, engine.folderAbsence(away->id).value_or(SourceConnection::Absence::unreachable))
                                : LibrarySources::menuRowText(label, engine.photoCount(label)),
                     reconnects ? QStringLiteral("exclamationmark.triangle") : LibrarySources::sourceSymbol(label),
                     reconnects});
    }
    return rows;
}

void LibraryView::showMenu()
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu must live on the heap; this attribute frees it when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<MenuRow> rows = menuRows();
    if (rows.isEmpty())
        menu->addAction(QStringLiteral("No sources indexed yet"))->setEnabled(false);
    for (const MenuRow& row : rows) {
        // Each row keeps the label it was built for.
        const QString label = row.label;
        menu->addAction(Icons::icon(row.symbol, 14, Palette::textSecondary()), plainMenuText(row.text), this,
                        [this, label] { selectSource(label); });
    }
    menu->popup(m_sourceButton->mapToGlobal(QPoint(0, m_sourceButton->height() + 4)));
}

void LibraryView::selectSource(const QString& label)
{
    FullLibraryScanViewModel& engine = m_environment.engine;
    // Choosing a source that needs reconnecting only starts the reconnect. The current selection
    // stays, and the user's page does not change.
    if (const auto source =
            LibrarySources::sourceNeedingReconnect(label, engine.folderSources(), engine.sourcesNeedingReconnect())) {
        engine.reconnectFolderSource(source->id);
        return;
    }
    if (m_selected == label)
        return;
    m_selected = label;
    // Called directly rather than scheduled, so the button and page have changed by the time this
    // returns.
    refresh();
}

void LibraryView::toggleMonth(const QString& title)
{
    // QSet::remove tells whether the title was there, which makes this a toggle. Titles are not
    // tied to a source, so a month expanded in one is expanded in another that has the same title.
    if (!m_expandedMonths.remove(title))
        m_expandedMonths.insert(title);
    applyGroups();
}

void LibraryView::openPhoto(const QString& identifier)
{
    for (const MonthGroup& group : std::as_const(m_groups)) {
        if (group.identifiers.contains(identifier)) {
            // The sheet receives the month's whole list, including photos hidden while the month
            // is collapsed. An identifier found in no group opens nothing.
            auto* sheet = new PhotoDetailSheet(m_environment, identifier, group.identifiers, window());
            sheet->open();
            return;
        }
    }
}

void LibraryView::requestDelete(const QString& identifier)
{
    m_deletion->requestDelete(identifier);
}
